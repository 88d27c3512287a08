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

std::string_view longest_caseless_run(std::string_view utf8) {
  std::string_view longest;
  const char* const end = utf8.data() + utf8.size();
  const char* run_start = utf8.data();
  for (const char* p = utf8.data(); p < end;) {
    const char* const at = p;
    if (!is_caseless(next_code_point(p, end))) {
      if (at - run_start > static_cast<std::ptrdiff_t>(longest.size()))
        longest = {run_start, static_cast<std::size_t>(at - run_start)};
      run_start = p;
    }
  }
  if (end - run_start > static_cast<std::ptrdiff_t>(longest.size()))
    longest = {run_start, static_cast<std::size_t>(end - run_start)};
  return longest;
}

}  // namespace tarnlow
