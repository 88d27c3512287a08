#include "loading/utf8_blocks.h"

#include "base/sse2_kernels.h"

#if defined(TARNLOW_SSE2_KERNELS) && (defined(__GNUC__) || defined(__clang__))
#define TARNLOW_SSSE3_BLOCKS 1
#include <tmmintrin.h>
#endif

namespace tarnlow {

#if defined(TARNLOW_SSSE3_BLOCKS)
namespace {

// Well-formedness of 16 bytes at a time by three table lookups a byte (the
// approach of Keiser and Lemire, "Validating UTF-8 In Less Than One Instruction Per
// Byte"): each lookup marks the errors that the high or low half of the byte before,
// or the high half of the byte itself, allows; an error is a mark all three agree
// on. The marks:
constexpr char kTooShort = 1 << 0;   // a lead or ASCII byte where a continuation must be
constexpr char kTooLong = 1 << 1;    // a continuation after an ASCII byte
constexpr char kOverlong3 = 1 << 2;  // E0 80-9F
constexpr char kTooLarge = 1 << 3;   // F4 90-BF, F5-FF
constexpr char kSurrogate = 1 << 4;  // ED A0-BF
constexpr char kOverlong2 = 1 << 5;  // C0, C1
constexpr char kTooLarge1000 = 1 << 6;
constexpr char kOverlong4 = 1 << 6;  // F0 80-8F
constexpr char kTwoContinuations = static_cast<char>(1 << 7);
constexpr char kCarry = kTooShort | kTooLong | kTwoContinuations;

__attribute__((target("ssse3"))) __m128i high_nibbles(__m128i bytes) {
  return _mm_and_si128(_mm_srli_epi16(bytes, 4), _mm_set1_epi8(0x0F));
}

// The marks of the errors in `input`, whose 16 bytes follow those of `previous`.
__attribute__((target("ssse3"))) __m128i errors_of(__m128i input, __m128i previous) {
  // clang-format off
  const __m128i byte_1_high_table =
      _mm_setr_epi8(kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
                    kTwoContinuations, kTwoContinuations, kTwoContinuations, kTwoContinuations,
                    kTooShort | kOverlong2, kTooShort, kTooShort | kOverlong3 | kSurrogate,
                    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4);
  const __m128i byte_1_low_table = _mm_setr_epi8(
      kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry, kCarry, kCarry | kTooLarge,
      kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000 | kSurrogate, kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000);
  const __m128i byte_2_high_table = _mm_setr_epi8(
      kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
      kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge1000 | kOverlong4,
      kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge,
      kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge,
      kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge, kTooShort, kTooShort, kTooShort, kTooShort);
  // clang-format on

  const __m128i previous_1 = _mm_alignr_epi8(input, previous, 15);
  const __m128i special_cases =
      _mm_and_si128(_mm_and_si128(_mm_shuffle_epi8(byte_1_high_table, high_nibbles(previous_1)),
                                  _mm_shuffle_epi8(byte_1_low_table, _mm_and_si128(previous_1, _mm_set1_epi8(0x0F)))),
                    _mm_shuffle_epi8(byte_2_high_table, high_nibbles(input)));
  // The third and fourth bytes of longer sequences must be continuations: the
  // byte two back starting a three- or four-byte sequence, or three back a
  // four-byte one, asks for one here, which kTwoContinuations marks.
  const __m128i third = _mm_subs_epu8(_mm_alignr_epi8(input, previous, 14), _mm_set1_epi8(0xE0 - 0x80));
  const __m128i fourth = _mm_subs_epu8(_mm_alignr_epi8(input, previous, 13), _mm_set1_epi8(0xF0 - 0x80));
  const __m128i must_continue = _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
  return _mm_xor_si128(must_continue, special_cases);
}

// Lead bytes (C0 and up) among 64 bytes: each lane counts up to 4, then the lanes
// are summed.
__attribute__((target("ssse3"))) std::int64_t leads_of(const __m128i (&input)[4]) {
  const __m128i lead_low = _mm_set1_epi8(static_cast<char>(0xC0));
  __m128i lanes = _mm_setzero_si128();
  for (const __m128i& bytes : input) {
    // A true comparison is all ones, that is -1, so subtracting it counts one.
    lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(_mm_max_epu8(bytes, lead_low), bytes));
  }
  const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
  return _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
}

// How many bytes at the end of a block start a sequence the block leaves
// unfinished (0 to 3).
int unfinished_tail(const std::uint8_t* block_end) {
  if (block_end[-1] >= 0xC0) return 1;
  if (block_end[-2] >= 0xE0) return 2;
  if (block_end[-3] >= 0xF0) return 3;
  return 0;
}

__attribute__((target("ssse3"))) const std::uint8_t* count_blocks_ssse3(const std::uint8_t* p, const std::uint8_t* end,
                                                                        std::int64_t& well_formed) {
  const std::uint8_t* good = p;
  std::int64_t counted = 0;
  std::int64_t good_count = 0;
  __m128i previous = _mm_setzero_si128();
  for (const std::uint8_t* block = p; end - block >= 64; block += 64) {
    __m128i input[4];
    for (int i = 0; i < 4; ++i) input[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
    __m128i errors = errors_of(input[0], previous);
    for (int i = 1; i < 4; ++i) errors = _mm_or_si128(errors, errors_of(input[i], input[i - 1]));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(errors, _mm_setzero_si128())) != 0xFFFF) break;
    counted += leads_of(input);
    previous = input[3];
    // A sequence the block leaves unfinished is judged with the next block.
    const int tail = unfinished_tail(block + 64);
    good = block + 64 - tail;
    good_count = counted - (tail > 0 ? 1 : 0);
  }
  well_formed += good_count;
  return good;
}

}  // namespace

const std::uint8_t* count_well_formed_blocks(const std::uint8_t* p, const std::uint8_t* end,
                                             std::int64_t& well_formed) {
  static const bool has_ssse3 = __builtin_cpu_supports("ssse3");
  return has_ssse3 ? count_blocks_ssse3(p, end, well_formed) : p;
}

#else

const std::uint8_t* count_well_formed_blocks(const std::uint8_t* p, const std::uint8_t*, std::int64_t&) { return p; }

#endif

}  // namespace tarnlow
