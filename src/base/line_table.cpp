#include "base/line_table.h"

#include <algorithm>
#include <cassert>
#include <thread>
#include <utility>

#include "base/separator_scan.h"

namespace tarnlow {

LineTable::LineTable(std::shared_ptr<const ByteBuffer> content, LineStarts line_starts,
                     std::int64_t end_of_last_line, std::int64_t separator_length)
    : content_(std::move(content)),
      line_starts_(std::make_shared<const LineStarts>(std::move(line_starts))),
      end_of_last_line_(end_of_last_line),
      separator_length_(separator_length) {}

LineTable::Split LineTable::split(std::shared_ptr<const ByteBuffer> content, std::string_view separator,
                                  const std::atomic<bool>& stop, std::int64_t expected_lines) {
  // Below this size a second thread costs more than it saves.
  constexpr std::size_t kBytesWorthAHelper = 4 << 20;
  const std::string_view bytes = content->view();
  LineStarts starts;
  // One more than the lines: a final separator first records a start that is then dropped.
  if (starts.reserve(static_cast<std::size_t>(std::max<std::int64_t>(expected_lines, 1)) + 1) != BufferStatus::ok ||
      starts.push_back(0) != BufferStatus::ok) {
    return {ScanOutcome::out_of_memory, {}};
  }
  if (!separator.empty()) {
    // The two halves are scanned at once; the second half's starts follow the first's.
    const std::size_t middle = bytes.size() >= kBytesWorthAHelper ? bytes.size() / 2 : bytes.size();
    LineStarts second_half;
    ScanOutcome second = ScanOutcome::complete;
    std::thread helper;
    if (middle < bytes.size()) {
      helper = std::thread([&] {
        second = second_half.reserve(static_cast<std::size_t>(std::max<std::int64_t>(expected_lines, 0)) / 2 + 1) ==
                         BufferStatus::ok
                     ? collect_line_starts(bytes, separator, middle, bytes.size(), stop, second_half)
                     : ScanOutcome::out_of_memory;
      });
    }
    const ScanOutcome first = collect_line_starts(bytes, separator, 0, middle, stop, starts);
    if (helper.joinable()) helper.join();
    for (const ScanOutcome outcome : {first, second}) {
      if (outcome != ScanOutcome::complete) return {outcome, {}};
    }
    if (starts.append(second_half) != BufferStatus::ok) return {ScanOutcome::out_of_memory, {}};
  }
  // A separator at the very end ends the last line; no line starts after it.
  std::int64_t end_of_last = static_cast<std::int64_t>(bytes.size());
  if (starts.size() > 1 && starts.back() == end_of_last) {
    starts.pop_back();
    end_of_last -= static_cast<std::int64_t>(separator.size());
  }
  return {ScanOutcome::complete,
          LineTable(std::move(content), std::move(starts), end_of_last, static_cast<std::int64_t>(separator.size()))};
}

std::string_view LineTable::line(LineNumber n) const {
  const std::int64_t k = n.value;
  assert(k >= 1 && k <= size());
  const LineStarts& starts = *line_starts_;
  const std::int64_t begin = starts[static_cast<std::size_t>(k - 1)];
  const std::int64_t end =
      k < size() ? starts[static_cast<std::size_t>(k)] - separator_length_ : end_of_last_line_;
  return content_->view().substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

}  // namespace tarnlow
