/*
 * Indexes the lines of a shared content buffer by their start offsets, so that any line is cut out
 * in constant time. split walks the content once, recording each start after a separator and
 * checking the stop flag every 16 MiB; line takes the bytes from a start up to the next start less
 * the separator.
 */
#include "table/line_table.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace tarnlow {

LineTable::LineTable(std::shared_ptr<const ByteBuffer> content, std::vector<std::int64_t> line_starts,
                     std::int64_t end_of_last_line, std::int64_t separator_length)
    : content_(std::move(content)),
      line_starts_(std::move(line_starts)),
      end_of_last_line_(end_of_last_line),
      separator_length_(separator_length) {}

std::optional<LineTable> LineTable::split(std::shared_ptr<const ByteBuffer> content, std::string_view separator,
                                          const std::atomic<bool>& stop, std::int64_t expected_lines) {
  // Checking the stop flag once a slice keeps the loop tight and a close prompt.
  constexpr std::size_t kSliceBytes = 16 << 20;
  const std::string_view bytes = content->view();
  std::vector<std::int64_t> starts;
  starts.reserve(static_cast<std::size_t>(std::max<std::int64_t>(expected_lines, 1)));
  starts.push_back(0);
  std::int64_t end_of_last = static_cast<std::int64_t>(bytes.size());
  if (!separator.empty()) {
    std::size_t next_check = kSliceBytes;
    std::size_t position = bytes.find(separator);
    while (position != std::string_view::npos) {
      const std::size_t next_start = position + separator.size();
      // A separator at the very end closes the last line rather than opening an empty one: for
      // "a\nb\n" the starts are 0 and 2, and the last line ends at 3.
      if (next_start == bytes.size()) {
        end_of_last = static_cast<std::int64_t>(position);
        break;
      }
      starts.push_back(static_cast<std::int64_t>(next_start));
      if (next_start >= next_check) {
        if (stop) return std::nullopt;
        next_check = next_start + kSliceBytes;
      }
      position = bytes.find(separator, next_start);
    }
  }
  return LineTable(std::move(content), std::move(starts), end_of_last,
                   static_cast<std::int64_t>(separator.size()));
}

std::string_view LineTable::line(std::int64_t k) const {
  assert(k >= 1 && k <= size());
  const std::int64_t begin = line_starts_[static_cast<std::size_t>(k - 1)];
  // The last line has no following start, so it ends at end_of_last_line_, which leaves out a
  // trailing separator.
  const std::int64_t end =
      k < size() ? line_starts_[static_cast<std::size_t>(k)] - separator_length_ : end_of_last_line_;
  return content_->view().substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

}  // namespace tarnlow
