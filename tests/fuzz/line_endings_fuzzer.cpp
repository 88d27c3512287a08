// Line ends on any content, held against a plain cut one byte at a time: the
// counter fed in slices, and two counters merged, count what the cut counts; the
// line-start collector fed in slices, and two collectors that share the content as
// the two halves of a large file do, record where the cut's lines start; and a scan
// of the content as a file reads back the cut's lines.
//
// Input: one byte that sets the slice length, then the content.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/document_file.h"
#include "base/record_index.h"
#include "fuzz_check.h"
#include "loading/file_scan.h"
#include "loading/line_endings.h"
#include "loading/line_starts.h"
#include "shared/line_cut_reference.h"

namespace {

using tarnlow::BufferStatus;
using tarnlow::LineEndCounts;

tarnlow::LineEndCounter counted_in_slices(std::string_view content, std::size_t slice) {
  tarnlow::LineEndCounter counter;
  for (std::size_t offset = 0; offset < content.size(); offset += slice) counter.feed(content.substr(offset, slice));
  return counter;
}

std::vector<std::uint64_t> offsets_in(const tarnlow::RecordIndex& index) {
  std::vector<std::uint64_t> offsets;
  for (std::int64_t k = 0; k < index.size(); ++k) offsets.push_back(index[k]);
  return offsets;
}

// The starts recorded by a collector fed `content`, which begins at `offset`.
void collect(tarnlow::RecordIndex& starts, std::string_view content, std::uint64_t offset,
             std::optional<std::uint64_t> first_line, std::size_t slice, bool more_follows) {
  tarnlow::LineStartCollector collector(starts, offset, first_line);
  for (std::size_t at = 0; at < content.size(); at += slice) {
    FUZZ_CHECK(collector.feed(content.substr(at, slice)) == BufferStatus::ok);
  }
  FUZZ_CHECK(collector.finish(more_follows) == BufferStatus::ok);
}

// The content as a file in memory, with a path to open it by.
class MemoryFile {
 public:
  explicit MemoryFile(std::string_view content) : descriptor_(memfd_create("content", 0)) {
    const auto size = static_cast<ssize_t>(content.size());
    if (descriptor_ >= 0 && write(descriptor_, content.data(), content.size()) != size) {
      close(descriptor_);
      descriptor_ = -1;
    }
  }
  ~MemoryFile() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  bool made() const { return descriptor_ >= 0; }
  std::string path() const { return "/proc/self/fd/" + std::to_string(descriptor_); }

 private:
  int descriptor_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t slice = 1 + data[0] % 64;
  const std::string_view content(reinterpret_cast<const char*>(data) + 1, size - 1);

  const LineEndCounts expected_counts = tarnlow::reference::line_end_counts(content);
  const std::int64_t lf_bytes = tarnlow::reference::lf_bytes(content);
  const std::int64_t raw_line_count = tarnlow::reference::raw_line_count(content);

  const tarnlow::LineEndCounter counter = counted_in_slices(content, slice);
  FUZZ_CHECK(counter.finish() == expected_counts);
  FUZZ_CHECK(counter.lf_bytes() == lf_bytes);
  FUZZ_CHECK(counter.raw_line_count() == raw_line_count);

  // A cut near the middle, moved past an LF that completes a CR LF, as the scan
  // of a large file cuts.
  std::size_t cut = content.size() / 2;
  if (cut > 0 && cut < content.size() && content[cut - 1] == '\r' && content[cut] == '\n') ++cut;
  tarnlow::LineEndCounter merged = counted_in_slices(content.substr(0, cut), slice);
  merged.then(counted_in_slices(content.substr(cut), slice));
  FUZZ_CHECK(merged.finish() == expected_counts);
  FUZZ_CHECK(merged.raw_line_count() == raw_line_count);

  const std::vector<std::uint64_t> expected_starts = tarnlow::reference::line_starts(content);
  tarnlow::RecordIndex starts;
  collect(starts, content, 0, 0, slice, false);
  FUZZ_CHECK(offsets_in(starts) == expected_starts);

  tarnlow::RecordIndex first_half;
  tarnlow::RecordIndex second_half;
  collect(first_half, content.substr(0, cut), 0, 0, slice, cut < content.size());
  collect(second_half, content.substr(cut), cut, std::nullopt, slice, false);
  FUZZ_CHECK(first_half.append(second_half) == BufferStatus::ok);
  FUZZ_CHECK(offsets_in(first_half) == expected_starts);

  const MemoryFile file(content);
  if (file.made()) {
    const tarnlow::DocumentFile::Opened opened = tarnlow::DocumentFile::open(file.path());
    FUZZ_CHECK(opened.status == tarnlow::FileReadStatus::ok);
    const tarnlow::FileScan scan = tarnlow::scan_file(opened.file, {});
    FUZZ_CHECK(scan.status == tarnlow::FileReadStatus::ok);
    FUZZ_CHECK(scan.line_ends.finish() == expected_counts);
    const std::uint64_t first_line = content.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    const std::vector<std::string> expected_lines = tarnlow::reference::lines(content, first_line);
    FUZZ_CHECK(scan.records->count() == static_cast<std::int64_t>(expected_lines.size()));
    tarnlow::RecordReader reader(scan.records, slice);
    for (std::int64_t k = 1; k <= scan.records->count(); ++k) {
      FUZZ_CHECK(reader.record(tarnlow::RecordNumber{k}) == expected_lines[static_cast<std::size_t>(k - 1)]);
    }
  }
  return 0;
}
