#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/encoding_code.h"
#include "base/field_list.h"

namespace tarnlow {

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

// How a line's characters are told apart. In code page 936 a byte from 0x80 up
// and the byte after it are one character (a GB18030 four-byte sequence is two
// such pairs). In UTF-8 every quote and comma is a character of its own.
enum class CharacterRule { code_page_936, utf8 };

CharacterRule character_rule_of(EncodingCode encoding);

// The position of the first double quote or comma at or after `from`, or npos.
std::size_t find_quote_or_comma(std::string_view text, std::size_t from);

// Field k (counted from 1) of a line, as split_fields cuts it, when neither a
// double quote nor a NUL byte comes before the field's end: quotes after it
// cannot move it, nor a NUL cut it. The filter meets such fields almost always,
// and this one pass stops at the field's end. `plain` is false when the field
// needs the whole walk, and then `field` is nothing.
struct PlainLineField {
  bool plain = true;
  std::optional<std::string_view> field;
};
PlainLineField field_of_plain_line(std::string_view line, std::int64_t k);

// Whether the byte at `position` starts a character under the rule. In code page
// 936 a byte below 0x80 always ends a character, so a byte starts one exactly when
// the run of bytes from 0x80 up just before it has an even length.
bool starts_character(std::string_view text, std::size_t position, CharacterRule rule);

// The quotes of a text that start characters: the ones that pair up.
std::size_t count_quote_characters(std::string_view text, CharacterRule rule);

// One walk of walk_quoted_fields, pairing at most `pairable` quotes. Answers false
// when it ended inside a span, which only a quote that should have stayed unpaired
// can open.
template <typename Sink>
bool walk_pairing_quotes(std::string_view line, Sink& sink, CharacterRule rule, std::size_t pairable) {
  std::size_t quotes_seen = 0;
  bool in_span = false;
  std::size_t run_start = 0;
  for (std::size_t i = find_quote_or_comma(line, 0); i != std::string_view::npos;
       i = find_quote_or_comma(line, i + 1)) {
    if (line[i] == '"') {
      sink.append(line.substr(run_start, i - run_start));
      run_start = i + 1;
      if (quotes_seen < pairable && starts_character(line, i, rule)) {
        in_span = !in_span;
        ++quotes_seen;
      }
    } else if (!in_span || !starts_character(line, i, rule)) {
      sink.append(line.substr(run_start, i - run_start));
      run_start = i + 1;
      // With every span so far closed, every quote so far has its partner, whatever
      // follows; a comma that is not a character start cuts inside a span too.
      if (run_start == line.size() || !sink.next_field()) return !in_span;
    }
  }
  sink.append(line.substr(run_start));
  return !in_span;
}

// Hands the fields of a text that holds double quotes to `sink`, as split_fields
// cuts them: sink.append(bytes) adds bytes to the current field (quotes are left
// out), sink.next_field() starts the next one, answering whether to go on, and
// sink.restart() forgets everything handed over. Quotes pair up in order, and
// with an odd number the last one opens no span; a comma between a pair of quotes
// is protected. Quotes and protected commas count only at character starts; every
// comma that is not protected cuts, byte for byte.
template <typename Sink>
void walk_quoted_fields(std::string_view line, Sink& sink, CharacterRule rule = CharacterRule::code_page_936) {
  // Nearly every line pairs all its quotes, so the walk first pairs them all. A
  // line that then ends inside a span has an odd number: it is walked again with
  // its last quote left unpaired.
  if (walk_pairing_quotes(line, sink, rule, std::string_view::npos)) return;
  sink.restart();
  walk_pairing_quotes(line, sink, rule, count_quote_characters(line, rule) - 1);
}

// What a split keeps of a field: the bytes the file holds for it (the export
// writes them), or its display text.
enum class FieldForm { file_bytes, display_text };

// Cuts a line, up to its first NUL byte, at every comma that no pair of double
// quotes protects, and removes every double quote; quotes and protected commas
// count only at character starts of the document's encoding. As display text each
// run of bytes between quotes and cuts is decoded on its own, so the pieces of a
// broken sequence that a quote stood in never join into a character.
void split_fields(std::string_view line, EncodingCode encoding, FieldForm form, FieldList& fields);

// Appends a document's bytes as display text: code page 936 decoded, UTF-8 with
// its ill-formed sequences replaced.
void append_display_text(std::string_view bytes, EncodingCode encoding, std::string& text);

}  // namespace tarnlow
