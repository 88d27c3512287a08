#include "filter/caseless_characters.h"

#include <unicode/uchar.h>

#include "base/text_conversion.h"

namespace tarnlow {

// NOTE: A character that another maps or folds to changes under some mapping
// itself (the lower case letter an upper case one maps to has an upper case), so
// the two properties also rule those out; a test holds ICU's data to it.
bool is_caseless(char32_t character) {
  const auto c = static_cast<UChar32>(character);
  return !u_hasBinaryProperty(c, UCHAR_CHANGES_WHEN_CASEMAPPED) &&
         !u_hasBinaryProperty(c, UCHAR_CHANGES_WHEN_CASEFOLDED);
}

bool stands_for_itself(char32_t character, LoweredLetters letters) {
  if (letters == LoweredLetters::with_ascii_letters && character >= 'a' && character <= 'z') {
    return character != 'i' && character != 'k';
  }
  return is_caseless(character);
}

std::string_view longest_run_standing_for_itself(std::string_view utf8, LoweredLetters letters) {
  std::string_view longest;
  const char* const end = utf8.data() + utf8.size();
  const char* run_start = utf8.data();
  const auto end_run_at = [&](const char* run_end) {
    const auto length = static_cast<std::size_t>(run_end - run_start);
    if (length > longest.size()) longest = {run_start, length};
  };
  for (const char* p = utf8.data(); p < end;) {
    const char* const at = p;
    if (!stands_for_itself(next_code_point(p, end), letters)) {
      end_run_at(at);
      run_start = p;
    }
  }
  end_run_at(end);
  return longest;
}

std::string ascii_lowered(std::string_view bytes) {
  std::string lowered(bytes);
  for (char& byte : lowered) {
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte - 'A' + 'a');
  }
  return lowered;
}

}  // namespace tarnlow
