#pragma once

// Internal to the text conversion module: the code page 936 tables.
// Decoding uses the tables generated from data/cp936-to-unicode.tsv; encoding
// uses their inverse, built at first use.

#include <cstdint>

namespace tarnlow::cp936 {

// Generated (see cp936_table_generator.cpp and cp936_tables.cpp).
// kCp936SingleByte[b]: the UTF-16 unit of single byte b; 0 for lead bytes 81-FE.
extern const std::uint16_t kCp936SingleByte[256];
// kCp936DoubleByte[(lead - 0x81) * 191 + (trail - 0x40)]: the unit of lead, trail;
// 0 at trail 7F (not a trail byte).
extern const std::uint16_t kCp936DoubleByte[126 * 191];

inline constexpr int kTrailSpan = 191;

inline bool is_lead(std::uint8_t b) { return static_cast<unsigned>(b - 0x81) < 0x7Eu; }
inline bool is_trail(std::uint8_t b) { return b >= 0x40 && b != 0x7F && b != 0xFF; }

// The unit of a lead byte and a valid trail byte.
inline std::uint16_t decode_double(std::uint8_t lead, std::uint8_t trail) {
  return kCp936DoubleByte[(lead - 0x81) * kTrailSpan + (trail - 0x40)];
}

// The encoder: 65536 entries indexed by BMP code point. Each entry holds the
// bytes to write in output order, first byte in bits 0-7 and the second (a trail
// byte, never 0) in bits 8-15, or 0 there for a single byte. Code points that
// code page 936 cannot represent, surrogates included, hold '?'. Built on first
// call (thread-safe), then never changes.
const std::uint16_t* encode_table();

// Writes the bytes of an encoder entry; always stores two bytes, so `d` needs one
// byte of room beyond the bytes it keeps.
inline char* put_encoded(std::uint16_t entry, char* d) {
  d[0] = static_cast<char>(entry & 0xFF);
  d[1] = static_cast<char>(entry >> 8);
  return d + 1 + (entry > 0xFF);
}

}  // namespace tarnlow::cp936
