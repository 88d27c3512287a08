// number_of_text against strtod in the C locale: the text is narrowed (full-width
// forms to ASCII, the ideographic space to a blank, any other double-byte
// character to a byte that ends a number), leading blanks are dropped and strtod
// reads what is left up to the first byte that cannot belong to a decimal number,
// so that it reads neither hexadecimal nor "inf" nor "nan".

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "filter/number_of_text.h"
#include "fuzz_check.h"

namespace {

std::string narrowed(std::string_view text) {
  std::string ascii;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ascii.push_back(static_cast<char>(lead));
      continue;
    }
    if (i + 1 == text.size()) break;
    const auto trail = static_cast<unsigned char>(text[++i]);
    if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
      ascii.push_back(static_cast<char>(trail - 0x80));
    } else if (lead == 0xA1 && trail == 0xA1) {
      ascii.push_back(' ');
    } else {
      ascii.push_back('#');
    }
  }
  return ascii;
}

double reference_number(std::string_view text) {
  std::string ascii = narrowed(text);
  ascii.erase(0, ascii.find_first_not_of(" \t"));
  ascii.resize(std::min(ascii.size(), ascii.find_first_not_of("0123456789+-.eE")));
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return strtod_l(ascii.c_str(), nullptr, c_locale);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const double number = tarnlow::number_of_text(text);
  const double expected = reference_number(text);
  FUZZ_CHECK(!std::isnan(number));
  FUZZ_CHECK(number == expected);
  FUZZ_CHECK(std::signbit(number) == std::signbit(expected));
  return 0;
}
