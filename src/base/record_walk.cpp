/*
 * Supplies the separator tests that walk_fields relies on: a SeparatorFinder that matches the
 * separator bytes and, under code page 936, rejects a match on a character's second byte, the
 * backward count that decides second bytes, and a scan for the next separator byte, CR or LF, with
 * an SSE2 path when TARNLOW_SSE2_KERNELS is defined.
 */
#include "base/record_walk.h"

#include <bit>

#include "base/sse2_kernels.h"

namespace tarnlow {

SeparatorFinder::SeparatorFinder(const RecordFormat& format)
    : separator_(format.separator), checks_characters_(separator_needs_character_check(format)) {}

bool SeparatorFinder::at(std::string_view bytes, std::size_t at, bool trail_first) const {
  if (bytes.substr(at, separator_.size()) != separator_) return false;
  return !checks_characters_ || !is_second_byte(bytes, at, trail_first);
}

bool is_second_byte(std::string_view bytes, std::size_t at, bool trail_first) {
  std::size_t high_before = 0;
  while (high_before < at && static_cast<unsigned char>(bytes[at - high_before - 1]) >= 0x80) ++high_before;
  // A run back to the first byte begins after that byte when it is a second byte.
  if (high_before == at && trail_first) return at == 0 || high_before % 2 == 0;
  // An odd run pairs the byte with the one before it: after the high bytes 0xB0 0xA1 0xB0 it is a
  // second byte.
  return high_before % 2 == 1;
}

std::size_t find_separator_or_line_end(std::string_view bytes, std::size_t from, std::size_t end, char separator) {
  const char* const data = bytes.data();
  std::size_t i = from;
#if defined(TARNLOW_SSE2_KERNELS)
  const __m128i wanted = _mm_set1_epi8(separator);
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; i + 16 <= end; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i hits =
        _mm_or_si128(_mm_cmpeq_epi8(block, wanted), _mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf)));
    if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits)); mask != 0) {
      // The lowest set bit of the mask is the first matching byte of the sixteen.
      return i + static_cast<std::size_t>(std::countr_zero(mask));
    }
  }
#endif
  // The plain path, and the SSE2 path's last bytes short of a block.
  for (; i < end; ++i) {
    if (data[i] == separator || data[i] == '\r' || data[i] == '\n') return i;
  }
  return end;
}

}  // namespace tarnlow
