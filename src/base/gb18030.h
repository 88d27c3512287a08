#pragma once

#include <cstdint>

namespace tarnlow {

// A GB18030 four-byte sequence: a lead byte 81-FE, a digit 30-39, a byte 81-FE and
// a digit again. Code page 936 leaves these undefined; GBK files written by newer
// software use them for every character that two bytes cannot hold.
inline bool is_gb18030_four_byte(const std::uint8_t* p) {
  const auto in = [](std::uint8_t b, std::uint8_t low, std::uint8_t high) { return b >= low && b <= high; };
  return in(p[0], 0x81, 0xFE) && in(p[1], 0x30, 0x39) && in(p[2], 0x81, 0xFE) && in(p[3], 0x30, 0x39);
}

// The character of a four-byte sequence, or U+FFFD for one that names none.
char32_t decode_gb18030_four_byte(const std::uint8_t* p);

}  // namespace tarnlow
