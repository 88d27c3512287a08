#include "base/field_splitter.h"

#include <bit>

#include "base/sse2_kernels.h"

namespace tarnlow {

std::size_t find_quote_or_comma(std::string_view text, std::size_t from) {
  const char* const data = text.data();
  const std::size_t length = text.size();
  std::size_t i = from;
#if defined(TARNLOW_SSE2_KERNELS)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i comma = _mm_set1_epi8(',');
  for (; i + 16 <= length; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const auto hits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, comma))));
    if (hits != 0) return i + static_cast<std::size_t>(std::countr_zero(hits));
  }
#endif
  // The plain path, and the SSE2 path's last bytes short of a block.
  for (; i < length; ++i) {
    if (data[i] == '"' || data[i] == ',') return i;
  }
  return std::string_view::npos;
}

bool starts_character(std::string_view text, std::size_t position, CharacterRule rule) {
  if (rule != CharacterRule::code_page_936) return true;
  std::size_t high_bytes_before = 0;
  while (high_bytes_before < position && static_cast<unsigned char>(text[position - high_bytes_before - 1]) >= 0x80) {
    ++high_bytes_before;
  }
  return high_bytes_before % 2 == 0;
}

std::size_t count_quote_characters(std::string_view text, CharacterRule rule) {
  std::size_t quotes = 0;
  for (std::size_t i = text.find('"'); i != std::string_view::npos; i = text.find('"', i + 1)) {
    if (starts_character(text, i, rule)) ++quotes;
  }
  return quotes;
}

void split_fields(std::string_view line, FieldList& fields) {
  fields.clear();
  // find() rather than memchr(): an empty view may have no address at all.
  if (line.find('"') == std::string_view::npos) {
    for_each_unquoted_field(line, [&fields](std::string_view field) {
      fields.append(field);
      return true;
    });
    return;
  }

  struct FieldListSink {
    FieldList& fields;
    void append(std::string_view bytes) { fields.append_to_last(bytes); }
    bool next_field() {
      fields.start_field();
      return true;
    }
    void restart() {
      fields.clear();
      fields.start_field();
    }
  } sink{fields};
  fields.start_field();
  walk_quoted_fields(line, sink);
}

}  // namespace tarnlow
