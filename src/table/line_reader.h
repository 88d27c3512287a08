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

// How a text's characters are told apart. In code page 936 a byte from 0x80 up
// and the byte after it are one character. In UTF-8 text without the two
// characters that code page 936 holds as a single byte from 0x80 up (U+20AC and
// U+F8F5), every quote and comma starts a character, as it does in that text's
// code-page-936 conversion.
enum class CharacterRule { code_page_936, utf8_without_single_high_bytes };

// Hands the fields of a text that holds double quotes to `sink`, as split_fields
// cuts them: sink.append(bytes) adds bytes to the current field (quotes are left
// out) and sink.next_field() starts the next one, answering whether to go on.
// Quotes pair up in order, and with an odd number the last one opens no span; a
// comma between a pair of quotes is protected. Quotes and protected commas count
// only at character starts; every comma that is not protected cuts, byte for byte.
template <typename Sink>
void walk_quoted_fields(std::string_view line, Sink& sink, CharacterRule rule = CharacterRule::code_page_936) {
  const std::size_t length = line.size();
  const bool double_bytes = rule == CharacterRule::code_page_936;
  std::size_t quote_characters = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    if (byte >= 0x80 && double_bytes) {
      ++i;
    } else if (byte == '"') {
      ++quote_characters;
    }
  }
  const std::size_t paired_quotes = quote_characters - quote_characters % 2;

  // Bytes between two quotes or cutting commas go to the sink as one run.
  std::size_t quotes_seen = 0;
  bool in_span = false;
  std::size_t next_character = 0;
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const char byte = line[i];
    const bool character_start = i == next_character || !double_bytes;
    if (i == next_character) next_character = i + (static_cast<unsigned char>(byte) >= 0x80 ? 2 : 1);
    if (byte == '"') {
      sink.append(line.substr(run_start, i - run_start));
      run_start = i + 1;
      if (character_start && quotes_seen < paired_quotes) {
        in_span = !in_span;
        ++quotes_seen;
      }
    } else if (byte == ',' && !(character_start && in_span)) {
      sink.append(line.substr(run_start, i - run_start));
      run_start = i + 1;
      if (run_start == length || !sink.next_field()) return;
    }
  }
  sink.append(line.substr(run_start));
}

// Cuts a code-page-936 line at every comma that no pair of double quotes protects,
// and removes every double quote. Quotes and protected commas are only found at
// character starts: a byte from 0x80 up and the byte after it are one character.
void split_fields(std::string_view line, FieldList& fields);

}  // namespace tarnlow
