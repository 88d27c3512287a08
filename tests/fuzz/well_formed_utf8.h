/*
 * Checks that bytes are well-formed UTF-8 with no NUL by walking them one sequence at a time: the
 * lead byte picks the sequence length and the allowed range of each byte after it, and any byte
 * that fits no row ends the walk with false.
 */
#pragma once

#include <cstddef>
#include <string_view>

namespace tarnlow::fuzz {

// Well-formed UTF-8 (Unicode's Table 3-7): no overlong forms, no surrogates,
// nothing above U+10FFFF; and no NUL.
inline bool well_formed_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    // Reads past the end as 0, which no continuation range admits, so a sequence cut off by the
    // end fails; a NUL lead fails too, as the one-byte range starts at 0x01.
    const auto b = [&](std::size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0; };
    const auto in = [](unsigned char byte, unsigned char low, unsigned char high) {
      return byte >= low && byte <= high;
    };
    const unsigned char lead = b(0);
    std::size_t length = 0;
    if (in(lead, 0x01, 0x7F)) length = 1;
    else if (in(lead, 0xC2, 0xDF) && in(b(1), 0x80, 0xBF)) length = 2;
    else if (lead == 0xE0 && in(b(1), 0xA0, 0xBF) && in(b(2), 0x80, 0xBF)) length = 3;
    else if ((in(lead, 0xE1, 0xEC) || in(lead, 0xEE, 0xEF)) && in(b(1), 0x80, 0xBF) && in(b(2), 0x80, 0xBF)) length = 3;
    else if (lead == 0xED && in(b(1), 0x80, 0x9F) && in(b(2), 0x80, 0xBF)) length = 3;
    else if (lead == 0xF0 && in(b(1), 0x90, 0xBF) && in(b(2), 0x80, 0xBF) && in(b(3), 0x80, 0xBF)) length = 4;
    else if (in(lead, 0xF1, 0xF3) && in(b(1), 0x80, 0xBF) && in(b(2), 0x80, 0xBF) && in(b(3), 0x80, 0xBF)) length = 4;
    else if (lead == 0xF4 && in(b(1), 0x80, 0x8F) && in(b(2), 0x80, 0xBF) && in(b(3), 0x80, 0xBF)) length = 4;
    else return false;
    i += length;
  }
  return true;
}

}  // namespace tarnlow::fuzz
