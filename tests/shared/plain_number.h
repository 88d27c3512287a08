#pragma once

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "base/encoding_code.h"

namespace tarnlow::reference {

// The number a text begins with, read the plain way for the tests to hold
// the program's reader to. Only the characters that can stand in a number or in
// the blanks before it are turned into ASCII (a full-width form into its ASCII
// character, the ideographic space into a blank); the first other character ends
// the text. Then strtod in the C locale reads what follows the leading blanks, up
// to the first byte that cannot belong to a decimal number, so that it reads
// neither hexadecimal nor "inf" nor "nan".
inline double plain_number(std::string_view text, EncodingCode encoding) {
  std::string ascii;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = [&](std::size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u; };
    if (byte(0) < 0x80) {
      ascii.push_back(text[i++]);
      continue;
    }
    if (encoding == EncodingCode::utf8) {
      // Three-byte sequences only: U+FF01 to U+FF5E and U+3000 are among them.
      const bool continued = (byte(1) & 0xC0) == 0x80 && (byte(2) & 0xC0) == 0x80;
      if ((byte(0) & 0xF0) != 0xE0 || !continued) break;
      const unsigned code_point = (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
      if (code_point >= 0xFF01 && code_point <= 0xFF5E) {
        ascii.push_back(static_cast<char>(code_point - 0xFF01 + '!'));
      } else if (code_point == 0x3000) {
        ascii.push_back(' ');
      } else {
        break;
      }
      i += 3;
    } else {
      // Code page 936 holds the full-width forms at A3 A1 to A3 FE, in ASCII's order
      // from '!', and the ideographic space at A1 A1.
      if (byte(0) == 0xA3 && byte(1) >= 0xA1 && byte(1) <= 0xFE) {
        ascii.push_back(static_cast<char>(byte(1) - 0xA1 + '!'));
      } else if (byte(0) == 0xA1 && byte(1) == 0xA1) {
        ascii.push_back(' ');
      } else {
        break;
      }
      i += 2;
    }
  }
  ascii.erase(0, ascii.find_first_not_of(" \t"));
  ascii.resize(std::min(ascii.size(), ascii.find_first_not_of("0123456789+-.eE")));
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return strtod_l(ascii.c_str(), nullptr, c_locale);
}

}  // namespace tarnlow::reference
