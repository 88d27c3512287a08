#include "base/field_splitter.h"

#include <bit>
#include <optional>

#include "base/record_walk.h"
#include "base/sse2_kernels.h"
#include "base/text_conversion.h"

namespace tarnlow {
namespace {

// Counts a record's separators up to the one that ends the wanted field.
struct SeparatorCount {
  std::int64_t separators_before_field;
  std::size_t start = 0;
  std::size_t end = std::string_view::npos;

  // Answers true once the field's end is known.
  bool ends_field(std::size_t separator) {
    if (separators_before_field == 0) {
      end = separator;
      return true;
    }
    if (--separators_before_field == 0) start = separator + 1;
    return false;
  }
};

constexpr PlainField kNotPlain{.plain = false, .field = std::nullopt};

// Hands the values of a walk to a field list, and remembers where the last quoted
// field began, so that a quote that never closes can be taken back.
struct ValueSink {
  FieldList& fields;
  std::size_t separator_size;
  FieldList::Mark before_quote{};
  std::size_t quote_at = 0;
  FieldList::Mark before_last_field{};
  std::size_t after_last_separator = 0;
  // Where the first line end outside quotes begins, when there is one.
  std::optional<std::size_t> line_end_at = std::nullopt;

  void value(std::string_view run) { fields.append_to_last(run); }
  void field_end(std::size_t at) {
    before_last_field = fields.mark();
    after_last_separator = at + separator_size;
    fields.start_field();
  }
  void record_end(std::size_t next) {
    if (!line_end_at) line_end_at = next - 1;
  }
  void opened(std::size_t at) {
    quote_at = at;
    before_quote = fields.mark();
  }
};

// A record holds no line end outside quotes, unless a NUL byte cut it short inside
// a quoted field: then what stands before that line end is read on its own.
void split_into_file_bytes(std::string_view record, const RecordFormat& format, FieldList& fields) {
  fields.clear();
  fields.start_field();
  const SeparatorFinder separator(format);
  ValueSink sink{fields, separator.size()};
  FieldState state = FieldState::field_start;
  std::size_t from = 0;
  for (;;) {
    walk_fields(record, from, record.size(), state, separator, false, sink);
    if (state != FieldState::quoted) break;
    // The quote opened a field that never closed: it protects nothing, and the
    // field is read again from it, as it stands.
    fields.back_to(sink.before_quote);
    from = sink.quote_at;
    state = FieldState::unquoted;
  }
  if (sink.line_end_at) {
    std::size_t end = *sink.line_end_at;
    if (end > 0 && record[end] == '\n' && record[end - 1] == '\r') --end;
    split_into_file_bytes(record.substr(0, end), format, fields);
    return;
  }
  // A separator that ends the record starts no further field.
  if (state == FieldState::field_start && fields.size() > 1 && sink.after_last_separator == record.size()) {
    fields.back_to(sink.before_last_field);
  }
}

}  // namespace

PlainField field_of_plain_record(std::string_view record, char separator, std::int64_t k) {
  if (k < 1) return {};
  const char* const data = record.data();
  const std::size_t size = record.size();
  SeparatorCount separators{k - 1};
  std::size_t i = 0;
#if defined(TARNLOW_SSE2_KERNELS)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i nul = _mm_setzero_si128();
  const __m128i wanted = _mm_set1_epi8(separator);
  for (; i + 16 <= size; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const auto special = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, nul))));
    // Only the separators before the block's first quote or NUL count.
    const unsigned before_special = special == 0 ? 0xFFFFu : (special & -special) - 1;
    for (auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted))) & before_special;
         hits != 0; hits &= hits - 1) {
      if (separators.ends_field(i + static_cast<std::size_t>(std::countr_zero(hits)))) {
        return {.plain = true, .field = record.substr(separators.start, separators.end - separators.start)};
      }
    }
    if (special != 0) return kNotPlain;
  }
#endif
  // The plain path, and the SSE2 path's last bytes short of a block.
  for (; i < size; ++i) {
    if (data[i] == '"' || data[i] == '\0') return kNotPlain;
    if (data[i] == separator && separators.ends_field(i)) {
      return {.plain = true, .field = record.substr(separators.start, separators.end - separators.start)};
    }
  }
  // A separator that ends the record starts no further field.
  if (separators.separators_before_field > 0 || (k > 1 && separators.start >= size)) return {};
  return {.plain = true, .field = record.substr(separators.start)};
}

bool cuts_plainly(const RecordFormat& format) {
  return format.separator.size() == 1 && !separator_needs_character_check(format);
}

void append_display_text(std::string_view bytes, EncodingCode encoding, std::string& text) {
  if (encoding == EncodingCode::utf8) {
    append_utf8_repaired(bytes, text);
  } else {
    append_ansi_as_utf8(bytes, text);
  }
}

void split_fields(std::string_view record, const RecordFormat& format, EncodingCode encoding, FieldForm form,
                  FieldList& fields) {
  record = text_before_nul(record);
  if (form == FieldForm::file_bytes) {
    split_into_file_bytes(record, format, fields);
    return;
  }
  // Values are decoded whole: a doubled quote or a separator in quotes never
  // splits a character's bytes in a well-formed document.
  thread_local FieldList values;
  split_into_file_bytes(record, format, values);
  fields.clear();
  for (const std::string_view value : values.views()) {
    fields.start_field();
    fields.extend_last([&](std::string& bytes) { append_display_text(value, encoding, bytes); });
  }
}

bool field_value(std::string_view record, const RecordFormat& format, std::int64_t k, std::string& value) {
  thread_local FieldList values;
  split_into_file_bytes(text_before_nul(record), format, values);
  if (k < 1 || k > values.size()) return false;
  value.assign(values.field(k));
  return true;
}

}  // namespace tarnlow
