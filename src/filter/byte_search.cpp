#include "filter/byte_search.h"

#include <bit>
#include <cstring>

#include "base/sse2_kernels.h"

namespace tarnlow {
namespace {

char ascii_lowered(char byte) { return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte; }

// The needle at `at`, with the text's ASCII capitals lowered when asked.
bool needle_at(const char* at, std::string_view needle, AsciiCase text_case) {
  if (text_case == AsciiCase::as_is) return std::memcmp(at, needle.data(), needle.size()) == 0;
  for (std::size_t i = 0; i < needle.size(); ++i) {
    if (ascii_lowered(at[i]) != needle[i]) return false;
  }
  return true;
}

// Where the needle first occurs in the text; npos when it does not, and then, if
// asked, whether the text holds a double quote.
std::size_t first_find(std::string_view text, std::string_view needle, AsciiCase text_case,
                       bool* holds_quote = nullptr) {
  const std::size_t m = needle.size();
  if (m == 0) return 0;
  if (m > text.size()) {
    if (holds_quote != nullptr) *holds_quote = text.find('"') != std::string_view::npos;
    return std::string_view::npos;
  }
  const char* const data = text.data();
#if defined(TARNLOW_SSE2_KERNELS)
  // Sixteen starts at a time: those whose first and last bytes are the needle's
  // are compared whole (the "generic SIMD" search). The last block is moved back
  // to end with the text. With capitals lowered, a byte can only be a needle's
  // byte b if it is b once 0x20 is set in both.
  if (text.size() >= m + 15) {
    const std::size_t last_block = text.size() - m - 15;
    const char fold = text_case == AsciiCase::as_is ? 0 : 0x20;
    const __m128i folding = _mm_set1_epi8(fold);
    const __m128i first = _mm_set1_epi8(static_cast<char>(needle.front() | fold));
    const __m128i last = _mm_set1_epi8(static_cast<char>(needle.back() | fold));
    // The starts and the ends read together cover every byte of the text.
    const __m128i quote = _mm_set1_epi8('"');
    __m128i quotes = _mm_setzero_si128();
    for (std::size_t i = 0;; i = i + 16 < last_block ? i + 16 : last_block) {
      const __m128i raw_starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
      const __m128i raw_ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + m - 1));
      if (holds_quote != nullptr) {
        quotes = _mm_or_si128(quotes, _mm_or_si128(_mm_cmpeq_epi8(raw_starts, quote), _mm_cmpeq_epi8(raw_ends, quote)));
      }
      const __m128i starts = _mm_or_si128(raw_starts, folding);
      const __m128i ends = _mm_or_si128(raw_ends, folding);
      for (auto hits = static_cast<unsigned>(
               _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(starts, first), _mm_cmpeq_epi8(ends, last))));
           hits != 0; hits &= hits - 1) {
        const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(hits));
        if (needle_at(data + at, needle, text_case)) return at;
      }
      if (i == last_block) {
        if (holds_quote != nullptr) *holds_quote = _mm_movemask_epi8(quotes) != 0;
        return std::string_view::npos;
      }
    }
  }
#endif
  // The plain path, and the SSE2 path's texts shorter than a block.
  if (holds_quote != nullptr) *holds_quote = text.find('"') != std::string_view::npos;
  if (text_case == AsciiCase::as_is) return text.find(needle);
  for (std::size_t i = 0; i + m <= text.size(); ++i) {
    if (ascii_lowered(data[i]) == needle.front() && needle_at(data + i, needle, text_case)) return i;
  }
  return std::string_view::npos;
}

}  // namespace

bool holds_bytes(std::string_view text, std::string_view needle, AsciiCase text_case) {
  return first_find(text, needle, text_case) != std::string_view::npos;
}

bool holds_bytes(std::string_view text, std::string_view needle, AsciiCase text_case, bool& holds_quote) {
  return first_find(text, needle, text_case, &holds_quote) != std::string_view::npos;
}

std::size_t find_bytes(std::string_view text, std::string_view needle, std::size_t from) {
  if (from > text.size()) return std::string_view::npos;
  const std::size_t found = first_find(text.substr(from), needle, AsciiCase::as_is);
  return found == std::string_view::npos ? found : from + found;
}

}  // namespace tarnlow
