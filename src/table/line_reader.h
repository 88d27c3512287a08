#pragma once

#include <cstdint>
#include <string_view>

#include "table/field_list.h"

namespace tarnlow {

inline constexpr std::int64_t PAGE_ROWS = 20;

// Line n (the header is line 1) of the normalised content_buffer, cut by
// line_separator: exactly the element n that the background load puts into
// all_lines, up to its first NUL byte. Empty for n = 0 or past the last line.
// Reading consecutive lines costs their length: the position of the last line
// read is remembered until forget_line_positions().
std::string_view read_line(std::int64_t n);
// Called whenever content_buffer is replaced or rewritten.
void forget_line_positions();

// Hands each field of a text that holds no double quote to `visit` in order, as
// split_fields cuts them, until `visit` answers false: pieces between commas,
// where a comma that ends the text starts no further field and an empty text is
// one empty field.
template <typename Visit>
void for_each_unquoted_field(std::string_view text, Visit visit) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) {
      visit(text.substr(start));
      return;
    }
    if (!visit(text.substr(start, comma - start))) return;
    start = comma + 1;
    if (start >= text.size()) return;
  }
}

// Cuts a code-page-936 line at every comma that no pair of double quotes protects,
// and removes every double quote. Quotes and protected commas are only found at
// character starts: a byte from 0x80 up and the byte after it are one character.
void split_fields(std::string_view line, FieldList& fields);

}  // namespace tarnlow
