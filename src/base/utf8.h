#pragma once

// The UTF-8 decoding step shared by the conversions and by encoding detection, so
// that what is shown as U+FFFD and what detection counts as ill-formed agree.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/sse2_kernels.h"

namespace tarnlow::utf8 {

using Byte = std::uint8_t;

// What next() gives instead of a code point: an ill-formed subpart, or a subpart
// that was the start of a well-formed sequence until the bytes ran out.
inline constexpr char32_t kIllFormed = 0xFFFFFFFF;
inline constexpr char32_t kCutByEnd = 0xFFFFFFFE;

inline bool is_continuation(Byte b) { return (b & 0xC0) == 0x80; }

// Reads one sequence at p (p < end, *p >= 0x80) and advances p past it. Returns
// the code point, or kIllFormed / kCutByEnd after advancing past one maximal
// ill-formed subpart: the longest prefix of a well-formed sequence (at least one
// byte), as Unicode 15, 3.9 and its Table 3-7 define them.
inline char32_t next(const Byte*& p, const Byte* end) {
  const Byte c = p[0];
  const std::ptrdiff_t left = end - p;
  // The subpart ends after `length` bytes: cut by the end when the bytes ran out there.
  const auto stop_after = [&](std::ptrdiff_t length) {
    p += length;
    return left == length ? kCutByEnd : kIllFormed;
  };
  if (c < 0xC2) {  // 80-BF continuation, C0-C1 overlong lead: never part of a sequence
    p += 1;
    return kIllFormed;
  }
  if (c < 0xE0) {
    if (left < 2 || !is_continuation(p[1])) return stop_after(1);
    const char32_t cp = (static_cast<char32_t>(c & 0x1F) << 6) | (p[1] & 0x3F);
    p += 2;
    return cp;
  }
  if (c < 0xF0) {
    const Byte low = c == 0xE0 ? 0xA0 : 0x80;   // E0: no overlong forms
    const Byte high = c == 0xED ? 0x9F : 0xBF;  // ED: no surrogates
    if (left < 2 || p[1] < low || p[1] > high) return stop_after(1);
    if (left < 3 || !is_continuation(p[2])) return stop_after(2);
    const char32_t cp =
        (static_cast<char32_t>(c & 0x0F) << 12) | (static_cast<char32_t>(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    p += 3;
    return cp;
  }
  if (c < 0xF5) {
    const Byte low = c == 0xF0 ? 0x90 : 0x80;   // F0: no overlong forms
    const Byte high = c == 0xF4 ? 0x8F : 0xBF;  // F4: nothing above U+10FFFF
    if (left < 2 || p[1] < low || p[1] > high) return stop_after(1);
    if (left < 3 || !is_continuation(p[2])) return stop_after(2);
    if (left < 4 || !is_continuation(p[3])) return stop_after(3);
    const char32_t cp = (static_cast<char32_t>(c & 0x07) << 18) | (static_cast<char32_t>(p[1] & 0x3F) << 12) |
                        (static_cast<char32_t>(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
    p += 4;
    return cp;
  }
  p += 1;  // F5-FF: never part of a sequence
  return kIllFormed;
}

inline bool is_code_point(char32_t result) { return result < kCutByEnd; }

// The number of ASCII bytes at the start of p[0..16), 16 when all are. p must
// have 16 readable bytes.
inline unsigned ascii_prefix16(const Byte* p) {
#if defined(TARNLOW_SSE2_KERNELS)
  const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
  return high ? static_cast<unsigned>(std::countr_zero(high)) : 16u;
#else
  if constexpr (std::endian::native == std::endian::little) {
    for (unsigned offset = 0; offset < 16; offset += 8) {
      std::uint64_t word;
      std::memcpy(&word, p + offset, 8);
      const std::uint64_t high = word & 0x8080808080808080ull;
      if (high) return offset + static_cast<unsigned>(std::countr_zero(high)) / 8;
    }
    return 16;
  } else {
    unsigned n = 0;
    while (n < 16 && p[n] < 0x80) ++n;
    return n;
  }
#endif
}

}  // namespace tarnlow::utf8
