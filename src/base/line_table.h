#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "base/byte_buffer.h"
#include "base/numbering.h"
#include "base/separator_scan.h"

namespace tarnlow {

// The lines of one normalised content, kept as offsets into that content rather
// than as copies. It shares ownership of the content and of the offsets, so a later
// load may replace the document's buffer while these lines stay readable, and a
// copy (the rows a filter found keep one) costs nothing.
class LineTable {
 public:
  LineTable() = default;
  LineTable(std::shared_ptr<const ByteBuffer> content, LineStarts line_starts,
            std::int64_t end_of_last_line, std::int64_t separator_length);

  struct Split;
  // Cuts the content at every occurrence of the separator; a separator at the very
  // end starts no further line, and an empty content is one empty line. Gives up as
  // soon as `stop` is set, or when the offsets find no memory.
  static Split split(std::shared_ptr<const ByteBuffer> content, std::string_view separator,
                     const std::atomic<bool>& stop, std::int64_t expected_lines = 0);

  std::int64_t size() const { return line_starts_ ? static_cast<std::int64_t>(line_starts_->size()) : 0; }
  bool empty() const { return size() == 0; }
  // A line without its separator.
  std::string_view line(LineNumber n) const;

 private:
  std::shared_ptr<const ByteBuffer> content_;
  std::shared_ptr<const LineStarts> line_starts_;  // 0-based offsets into the content
  std::int64_t end_of_last_line_ = 0;
  std::int64_t separator_length_ = 0;
};

struct LineTable::Split {
  ScanOutcome outcome;
  LineTable lines;  // empty unless the outcome is complete
};

}  // namespace tarnlow
