/*
 * Measures a UTF-8 text in code page 936 bytes, character by character, from the code page's
 * encode table, falling back to ICU's East Asian width for characters the table cannot encode.
 */
#include "base/text_width.h"

#include <unicode/uchar.h>

#include <cstdint>

#include "base/cp936_tables.h"
#include "base/text_conversion.h"

namespace tarnlow {

std::size_t ansi_length(std::string_view utf8) {
  const std::uint16_t* const encoder = cp936::encode_table();
  std::size_t length = 0;
  for (const char *p = utf8.data(), *const end = p + utf8.size(); p < end;) {
    const char32_t cp = next_code_point(p, end);
    if (cp < 0x80) {
      length += 1;
    } else if (cp <= 0xFFFF && encoder[cp] != '?') {
      length += encoder[cp] > 0xFF ? 2 : 1;
    } else {
      // Reached for code points above U+FFFF, which the table cannot index, and for entries the
      // table marks '?'.
      const auto width =
          static_cast<UEastAsianWidth>(u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_EAST_ASIAN_WIDTH));
      length += width == U_EA_WIDE || width == U_EA_FULLWIDTH ? 2 : 1;
    }
  }
  return length;
}

}  // namespace tarnlow
