#include "table/line_reader.h"

#include <cstring>

#include "app/document_state.h"
#include "loading/text_conversion.h"

namespace tarnlow {
namespace {

// Where the last line read began, so that the next page's lines continue from it.
struct LineCursor {
  std::int64_t line = 1;
  std::size_t offset = 0;
};
LineCursor cursor;

}  // namespace

void forget_line_positions() { cursor = {}; }

std::string_view read_line(std::int64_t n) {
  const DocumentState& doc = document();
  const std::string_view content = doc.content_buffer->view();
  const std::string_view separator = doc.line_separator;
  if (n < 1 || separator.empty()) return {};
  if (n < cursor.line) cursor = {};
  while (cursor.line < n) {
    const std::size_t end = content.find(separator, cursor.offset);
    if (end == std::string_view::npos) return {};
    cursor = {cursor.line + 1, end + separator.size()};
  }
  // A final separator ends the last line; nothing follows it as a line of its own.
  if (cursor.offset >= content.size() && n > 1) return {};
  const std::size_t end = content.find(separator, cursor.offset);
  const std::size_t length = (end == std::string_view::npos ? content.size() : end) - cursor.offset;
  return text_before_nul(content.substr(cursor.offset, length));
}

void split_fields(std::string_view line, FieldList& fields) {
  fields.clear();
  const std::size_t length = line.size();
  if (std::memchr(line.data(), '"', length) == nullptr) {
    for_each_unquoted_field(line, [&fields](std::string_view field) {
      fields.append(field);
      return true;
    });
    return;
  }

  struct FieldListSink {
    FieldList& fields;
    void append(std::string_view bytes) { fields.append_to_last(bytes); }
    bool next_field() {
      fields.start_field();
      return true;
    }
  } sink{fields};
  fields.start_field();
  walk_quoted_fields(line, sink);
}

}  // namespace tarnlow
