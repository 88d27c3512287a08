/*
 * Derives how a record format treats its separator: which character rule each encoding implies,
 * when a separator byte could be the second byte of a two-byte character, whether two formats find
 * the same records, and how text typed as a separator is checked, shown and given in the
 * document's encoding.
 */
#include "base/record_format.h"

#include <algorithm>
#include <cctype>

#include "base/text_conversion.h"

namespace tarnlow {

// Any encoding other than UTF-8 is read with the code page 936 rule.
CharacterRule character_rule_of(EncodingCode encoding) {
  return encoding == EncodingCode::utf8 ? CharacterRule::utf8 : CharacterRule::code_page_936;
}

bool separator_needs_character_check(const RecordFormat& format) {
  if (format.characters != CharacterRule::code_page_936 || format.separator.empty()) return false;
  const auto first = static_cast<unsigned char>(format.separator.front());
  return (first >= '0' && first <= '9') || first >= 0x40;
}

bool finds_same_records(const RecordFormat& one, const RecordFormat& other) {
  return one.separator == other.separator &&
         separator_needs_character_check(one) == separator_needs_character_check(other);
}

std::optional<std::string> typed_separator(std::string_view typed) {
  const auto is_tab_word = [](std::string_view text) {
    return text.size() == 3 && std::equal(text.begin(), text.end(), "tab", [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) == b;
           });
  };
  if (typed == "\\t" || is_tab_word(typed)) return std::string("\t");
  if (typed.empty()) return std::nullopt;
  const char* p = typed.data();
  const char32_t character = next_code_point(p, typed.data() + typed.size());
  // The text is one character only when decoding it used up every byte: "ab" leaves p short of the
  // end.
  const bool one_character = p == typed.data() + typed.size();
  // A U+FFFD result is taken as malformed input unless the text is that character's own three
  // UTF-8 bytes.
  const bool well_formed = character != 0xFFFD || typed == "\xEF\xBF\xBD";
  if (!one_character || !well_formed || character == '"' || character == '\r' || character == '\n' ||
      character == '\0') {
    return std::nullopt;
  }
  return std::string(typed);
}

std::string separator_box_text(std::string_view separator) {
  return separator == "\t" ? std::string("\\t") : std::string(separator);
}

std::optional<std::string> separator_in_document(std::string_view separator, EncodingCode encoding) {
  if (encoding == EncodingCode::utf8) return std::string(separator);
  return utf8_in_ansi(separator);
}

}  // namespace tarnlow
