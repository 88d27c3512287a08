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

  // Quotes pair up in order; with an odd number, the last one opens no span.
  std::size_t quote_characters = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    if (byte >= 0x80) {
      ++i;
    } else if (byte == '"') {
      ++quote_characters;
    }
  }
  const std::size_t paired_quotes = quote_characters - quote_characters % 2;

  // Bytes between two quotes or cutting commas go into the field as one run.
  fields.start_field();
  std::size_t quotes_seen = 0;
  bool in_span = false;
  std::size_t next_character = 0;
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const char byte = line[i];
    const bool character_start = i == next_character;
    if (character_start) next_character = i + (static_cast<unsigned char>(byte) >= 0x80 ? 2 : 1);
    if (byte == '"') {
      fields.append_to_last(line.substr(run_start, i - run_start));
      run_start = i + 1;
      if (character_start && quotes_seen < paired_quotes) {
        in_span = !in_span;
        ++quotes_seen;
      }
    } else if (byte == ',' && !(character_start && in_span)) {
      fields.append_to_last(line.substr(run_start, i - run_start));
      run_start = i + 1;
      if (run_start == length) return;
      fields.start_field();
    }
  }
  fields.append_to_last(line.substr(run_start));
}

}  // namespace tarnlow
