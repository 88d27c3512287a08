/*
 * Reads single lines of the shared content by searching for the separator forward from a cursor,
 * the line and offset last reached, kept in the document state.
 */
#include "table/line_reader.h"

#include "base/document_state.h"
#include "base/text_conversion.h"

namespace tarnlow {
void forget_line_positions() { document().line_cursor = {}; }

std::string_view read_line(LineNumber line) {
  const std::int64_t n = line.value;
  DocumentState& doc = document();
  LineCursor& cursor = doc.line_cursor;
  const std::string_view content = doc.content_buffer->view();
  const std::string_view separator = doc.line_separator;
  if (n < 1 || separator.empty()) return {};
  // A line before the cursor can't be reached by walking forward, so the cursor is reset and the
  // walk starts over.
  if (n < cursor.line) cursor = {};
  while (cursor.line < n) {
    const std::size_t end = content.find(separator, cursor.offset);
    // Too few separators: the line lies past the end and reads as empty.
    if (end == std::string_view::npos) return {};
    cursor = {cursor.line + 1, end + separator.size()};
  }
  // A final separator ends the last line; nothing follows it as a line of its own.
  if (cursor.offset >= content.size() && n > 1) return {};
  const std::size_t end = content.find(separator, cursor.offset);
  const std::size_t length = (end == std::string_view::npos ? content.size() : end) - cursor.offset;
  return text_before_nul(content.substr(cursor.offset, length));
}

}  // namespace tarnlow
