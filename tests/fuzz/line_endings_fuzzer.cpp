// The line-end analysis and normalisation on any content: counting in slices
// agrees with counting at once, the normalised content holds exactly the raw
// content's lines cut by the chosen separator, exact_line_count counts them, and
// the background load's line table cuts the same lines.
//
// Input: one byte that sets the slice length for the counter, then the content.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "base/byte_buffer.h"
#include "loading/line_endings.h"
#include "shared/line_end_counting.h"
#include "base/line_table.h"

namespace {

using tarnlow::LineEnd;
using tarnlow::LineEndCounts;

// The raw lines: cut at every CR LF, lone LF and lone CR; a line end at the very
// end starts no further line, and an empty content is one empty line.
std::vector<std::string> raw_lines(std::string_view content, LineEndCounts& counts) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < content.size(); ++i) {
    const char byte = content[i];
    if (byte == '\r' && i + 1 < content.size() && content[i + 1] == '\n') {
      ++counts.crlf;
      ++i;
    } else if (byte == '\r') {
      ++counts.lone_cr;
    } else if (byte == '\n') {
      ++counts.lone_lf;
    } else {
      lines.back().push_back(byte);
      continue;
    }
    if (i + 1 < content.size()) lines.emplace_back();
  }
  return lines;
}

std::int64_t lf_bytes(std::string_view content) {
  std::int64_t count = 0;
  for (char byte : content) count += byte == '\n';
  return count;
}

std::vector<std::string> cut(std::string_view content, std::string_view separator) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (;;) {
    const std::size_t hit = content.find(separator, from);
    lines.emplace_back(content.substr(from, hit == std::string_view::npos ? std::string_view::npos : hit - from));
    if (hit == std::string_view::npos) break;
    from = hit + separator.size();
    if (from == content.size()) break;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t slice = 1 + data[0] % 64;
  const std::string_view content(reinterpret_cast<const char*>(data) + 1, size - 1);

  LineEndCounts expected_counts;
  const std::vector<std::string> expected_lines = raw_lines(content, expected_counts);

  tarnlow::LineEndCounter counter;
  for (std::size_t offset = 0; offset < content.size(); offset += slice) counter.feed(content.substr(offset, slice));
  const LineEndCounts counts = counter.finish();
  FUZZ_CHECK(counts == expected_counts);
  FUZZ_CHECK(tarnlow::count_line_ends(content) == expected_counts);
  const std::int64_t raw_line_count = lf_bytes(content) + (content.ends_with("\r\n") ? 0 : 1);
  FUZZ_CHECK(counter.raw_line_count() == raw_line_count);
  FUZZ_CHECK(tarnlow::count_lines(content) == raw_line_count);

  const LineEnd chosen = tarnlow::choose_line_end(counts, raw_line_count);
  auto buffer = std::make_shared<tarnlow::ByteBuffer>(content);
  FUZZ_CHECK(buffer->length() == static_cast<std::int64_t>(content.size()));
  FUZZ_CHECK(tarnlow::normalise_line_ends(*buffer, chosen, counts) == tarnlow::BufferStatus::ok);

  const std::string_view separator = tarnlow::separator_of(chosen);
  const std::string_view normalised = buffer->view();
  FUZZ_CHECK(cut(normalised, separator) == expected_lines);
  FUZZ_CHECK(tarnlow::exact_line_count(normalised, counts.total()) == static_cast<std::int64_t>(expected_lines.size()));

  const std::atomic<bool> keep_going{false};
  const tarnlow::LineTable::Split split =
      tarnlow::LineTable::split(buffer, separator, keep_going, static_cast<std::int64_t>(expected_lines.size()));
  FUZZ_CHECK(split.outcome == tarnlow::ScanOutcome::complete);
  FUZZ_CHECK(split.lines.size() == static_cast<std::int64_t>(expected_lines.size()));
  for (std::int64_t k = 1; k <= split.lines.size(); ++k) {
    FUZZ_CHECK(split.lines.line(tarnlow::LineNumber{k}) == expected_lines[static_cast<std::size_t>(k - 1)]);
  }
  return 0;
}
