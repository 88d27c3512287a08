#include "table/line_table.h"

#include <cassert>
#include <utility>

namespace tarnlow {

LineTable::LineTable(std::shared_ptr<const ByteBuffer> content, std::vector<std::int64_t> line_starts,
                     std::int64_t end_of_last_line, std::int64_t separator_length)
    : content_(std::move(content)),
      line_starts_(std::move(line_starts)),
      end_of_last_line_(end_of_last_line),
      separator_length_(separator_length) {}

std::string_view LineTable::line(std::int64_t k) const {
  assert(k >= 1 && k <= size());
  const std::int64_t begin = line_starts_[static_cast<std::size_t>(k - 1)];
  const std::int64_t end =
      k < size() ? line_starts_[static_cast<std::size_t>(k)] - separator_length_ : end_of_last_line_;
  return content_->view().substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

}  // namespace tarnlow
