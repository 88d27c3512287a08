#include "loading/file_scan.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <thread>
#include <utility>

#include "loading/line_starts.h"
#include "loading/load_sequence.h"

namespace tarnlow {
namespace {

constexpr std::uint64_t kSliceBytes = std::uint64_t{4} << 20;
// How long the calling thread sleeps between two looks at the second half.
constexpr std::chrono::milliseconds kWaitStep{1};
// Below this size a second thread costs more than it saves.
constexpr std::uint64_t kBytesWorthAHelper = std::uint64_t{16} << 20;
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The reading of one stretch of the file [begin, end).
struct Stretch {
  std::uint64_t begin;
  std::uint64_t end;
  RecordIndex starts;
  LineEndCounter line_ends;
  Utf8Census census;
  FileReadStatus status = FileReadStatus::ok;
};

void read_stretch(const DocumentFile& file, Stretch& stretch, std::optional<std::uint64_t> first_line,
                  const std::function<void()>& between_slices) {
  LineStartCollector collector(stretch.starts, stretch.begin, first_line);
  std::string buffer;
  try {
    buffer.resize(static_cast<std::size_t>(std::min(kSliceBytes, stretch.end - stretch.begin)));
  } catch (const std::bad_alloc&) {
    stretch.status = FileReadStatus::out_of_memory;
    return;
  }
  for (std::uint64_t offset = stretch.begin; offset < stretch.end; offset += kSliceBytes) {
    const auto size = static_cast<std::size_t>(std::min(kSliceBytes, stretch.end - offset));
    stretch.status = file.read(offset, size, buffer.data());
    if (stretch.status != FileReadStatus::ok) return;
    const std::string_view slice(buffer.data(), size);
    const std::int64_t lone_crs_before = stretch.line_ends.finish().lone_cr;
    stretch.line_ends.feed(slice);
    const auto lone_crs = stretch.line_ends.finish().lone_cr == lone_crs_before ? LineStartCollector::LoneCrs::none
                                                                                : LineStartCollector::LoneCrs::maybe;
    stretch.census.feed(slice);
    if (collector.feed(slice, lone_crs) != BufferStatus::ok) {
      stretch.status = FileReadStatus::out_of_memory;
      return;
    }
    if (between_slices) between_slices();
  }
  if (collector.finish(stretch.end < file.size()) != BufferStatus::ok) stretch.status = FileReadStatus::out_of_memory;
}

// Where the second half begins: near the middle, at a byte that starts a UTF-8
// character and does not complete a CR LF, so that each half counts whole
// sequences and whole line ends.
std::uint64_t second_half_start(const DocumentFile& file, FileReadStatus& status) {
  const std::uint64_t middle = file.size() / 2;
  char around[8] = {};
  status = file.read(middle - 1, sizeof around, around);
  if (status != FileReadStatus::ok) return middle;
  std::size_t step = 1;  // around[1] is the byte at the middle
  while (step < 4 && (static_cast<unsigned char>(around[step]) & 0xC0) == 0x80) ++step;
  if (around[step - 1] == '\r' && around[step] == '\n') ++step;
  return middle + step - 1;
}

}  // namespace

FileScan scan_file(std::shared_ptr<const DocumentFile> file, const std::function<void()>& between_slices) {
  FileScan scan;
  const std::uint64_t size = file->size();
  scan.head.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, PREVIEW_BYTES)));
  scan.status = file->read(0, scan.head.size(), scan.head.data());
  if (scan.status != FileReadStatus::ok) return scan;
  const std::uint64_t first_line = scan.head.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0;

  Stretch first{0, size, {}, {}, Utf8Census(static_cast<std::int64_t>(size))};
  Stretch second{size, size, {}, {}, Utf8Census(static_cast<std::int64_t>(size))};
  if (size >= kBytesWorthAHelper) {
    second.begin = second_half_start(*file, scan.status);
    if (scan.status != FileReadStatus::ok) return scan;
    first.end = second.begin;
  }
  std::thread helper;
  std::atomic<bool> second_read{second.begin == second.end};
  if (!second_read) {
    helper = std::thread([&] {
      read_stretch(*file, second, std::nullopt, {});
      second_read = true;
    });
  }
  read_stretch(*file, first, first_line, between_slices);
  // The second half may still be reading (from disk, say): the calling thread keeps
  // dispatching meanwhile instead of standing still in the join.
  while (!second_read) {
    if (between_slices) between_slices();
    std::this_thread::sleep_for(kWaitStep);
  }
  if (helper.joinable()) helper.join();
  for (const Stretch* stretch : {&first, &second}) {
    if (stretch->status != FileReadStatus::ok) {
      scan.status = stretch->status;
      return scan;
    }
  }

  if (second.begin < second.end) {
    first.line_ends.then(second.line_ends);
    first.census.close_before_more();
    first.census.then(second.census);
    if (first.starts.append(second.starts) != BufferStatus::ok) {
      scan.status = FileReadStatus::out_of_memory;
      return scan;
    }
  }
  scan.line_ends = first.line_ends;
  scan.census = first.census;
  scan.records = std::make_shared<DocumentRecords>(DocumentRecords{std::move(file), std::move(first.starts)});
  return scan;
}

}  // namespace tarnlow
