#include "filter/file_bytes_of_text.h"

#include "base/text_conversion.h"
#include "filter/byte_search.h"

namespace tarnlow {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Windows maps the user-defined cells of code page 936 to private-use characters,
// and GB18030 gave some of those characters four-byte sequences as well: only they
// can show from two different byte forms.
bool holds_private_use_character(std::string_view utf8) {
  for (const char* p = utf8.data(); p < utf8.data() + utf8.size();) {
    const char32_t character = next_code_point(p, utf8.data() + utf8.size());
    if (character >= 0xE000 && character <= 0xF8FF) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> file_bytes_of_text(std::string_view text, EncodingCode encoding) {
  // Repair shows both a U+FFFD typed and one that ill-formed bytes would stand for.
  if (utf8_repaired(text).find(kReplacementCharacter) != std::string::npos) return std::nullopt;
  if (encoding == EncodingCode::utf8) return std::string(text);
  if (holds_private_use_character(text)) return std::nullopt;
  return utf8_in_ansi(text);
}

bool display_holds(std::string_view field, std::string_view text_bytes, EncodingCode encoding) {
  field = text_before_nul(field);
  if (encoding == EncodingCode::utf8) return holds_bytes(field, text_bytes);
  std::size_t character = 0;  // where the character at or after the last find starts
  for (std::size_t found = find_bytes(field, text_bytes); found != std::string_view::npos;
       found = find_bytes(field, text_bytes, found + 1)) {
    while (character < found) character += ansi_character_size(field, character);
    if (character == found) return true;
  }
  return false;
}

}  // namespace tarnlow
