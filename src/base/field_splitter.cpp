#include "base/field_splitter.h"

#include <bit>

#include "base/sse2_kernels.h"
#include "base/text_conversion.h"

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

namespace {

// Counts a line's commas up to the one that ends the wanted field.
struct CommaCount {
  std::int64_t commas_before_field;
  std::size_t start = 0;
  std::size_t end = std::string_view::npos;

  // Answers true once the field's end is known.
  bool ends_field(std::size_t comma) {
    if (commas_before_field == 0) {
      end = comma;
      return true;
    }
    if (--commas_before_field == 0) start = comma + 1;
    return false;
  }
};

constexpr PlainLineField kNotPlain{.plain = false, .field = std::nullopt};

}  // namespace

PlainLineField field_of_plain_line(std::string_view line, std::int64_t k) {
  if (k < 1) return {};
  const char* const data = line.data();
  const std::size_t size = line.size();
  CommaCount commas{k - 1};
  std::size_t i = 0;
#if defined(TARNLOW_SSE2_KERNELS)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i nul = _mm_setzero_si128();
  const __m128i comma = _mm_set1_epi8(',');
  for (; i + 16 <= size; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const auto special = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, nul))));
    // Only the commas before the block's first quote or NUL count.
    const unsigned before_special = special == 0 ? 0xFFFFu : (special & -special) - 1;
    for (auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, comma))) & before_special; hits != 0;
         hits &= hits - 1) {
      if (commas.ends_field(i + static_cast<std::size_t>(std::countr_zero(hits)))) {
        return {.plain = true, .field = line.substr(commas.start, commas.end - commas.start)};
      }
    }
    if (special != 0) return kNotPlain;
  }
#endif
  // The plain path, and the SSE2 path's last bytes short of a block.
  for (; i < size; ++i) {
    if (data[i] == '"' || data[i] == '\0') return kNotPlain;
    if (data[i] == ',' && commas.ends_field(i)) {
      return {.plain = true, .field = line.substr(commas.start, commas.end - commas.start)};
    }
  }
  // A comma that ends the line starts no further field.
  if (commas.commas_before_field > 0 || (k > 1 && commas.start >= size)) return {};
  return {.plain = true, .field = line.substr(commas.start)};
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

CharacterRule character_rule_of(EncodingCode encoding) {
  return encoding == EncodingCode::utf8 ? CharacterRule::utf8 : CharacterRule::code_page_936;
}

void append_display_text(std::string_view bytes, EncodingCode encoding, std::string& text) {
  if (encoding == EncodingCode::utf8) {
    append_utf8_repaired(bytes, text);
  } else {
    append_ansi_as_utf8(bytes, text);
  }
}

void split_fields(std::string_view line, EncodingCode encoding, FieldForm form, FieldList& fields) {
  fields.clear();
  line = text_before_nul(line);
  const auto add_run = [&](std::string_view run) {
    if (form == FieldForm::file_bytes) {
      fields.append_to_last(run);
    } else {
      fields.extend_last([&](std::string& bytes) { append_display_text(run, encoding, bytes); });
    }
  };
  // find() rather than memchr(): an empty view may have no address at all.
  if (line.find('"') == std::string_view::npos) {
    for_each_unquoted_field(line, [&](std::string_view field) {
      fields.start_field();
      add_run(field);
      return true;
    });
    return;
  }

  struct FieldListSink {
    FieldList& fields;
    const decltype(add_run)& append_run;
    void append(std::string_view bytes) { append_run(bytes); }
    bool next_field() {
      fields.start_field();
      return true;
    }
    void restart() {
      fields.clear();
      fields.start_field();
    }
  } sink{fields, add_run};
  fields.start_field();
  walk_quoted_fields(line, sink, character_rule_of(encoding));
}

}  // namespace tarnlow
