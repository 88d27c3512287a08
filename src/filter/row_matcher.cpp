#include "filter/row_matcher.h"

#include "base/text_conversion.h"

namespace tarnlow {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Windows maps the user-defined cells of code page 936 to private-use characters,
// and GB18030 gave some of those characters four-byte sequences as well: only they
// can show from two different byte forms.
bool holds_private_use_character(std::string_view utf8) {
  for (const char* p = utf8.data(); p < utf8.data() + utf8.size();) {
    const char32_t character = next_code_point(p, utf8.data() + utf8.size());
    if (character >= 0xE000 && character <= 0xF8FF) return true;
  }
  return false;
}

// The value as the document's bytes, where the field's bytes can stand in for its
// display text: when every character of the value has one byte form in the
// document, and it is none that a broken sequence shows (U+FFFD). In UTF-8 a
// well-formed value then never matches across the edge of a broken sequence, and a
// field equals it only when nothing in it is broken. In code page 936 a field
// equals the value's bytes exactly when its display text equals the value, and a
// field whose bytes lack the value's bytes never contains the value; but the bytes
// may also be found across characters (after a lead byte that starts none, or in
// a pair of characters), so a find there is only a candidate.
std::optional<std::string> value_in_file_bytes(const FieldTest& test, EncodingCode encoding) {
  if (!is_text_operator(test.op())) return std::nullopt;
  // Repair shows both a U+FFFD typed and one that ill-formed bytes would stand for.
  if (utf8_repaired(test.value()).find(kReplacementCharacter) != std::string::npos) return std::nullopt;
  if (encoding == EncodingCode::utf8) return test.value();
  if (holds_private_use_character(test.value())) return std::nullopt;
  return utf8_in_ansi(test.value());
}

}  // namespace

RowMatcher::RowMatcher(const FieldTest& test, int field_index, EncodingCode encoding, const RecordFormat& format)
    : test_(test),
      field_number_(field_index + 1),
      encoding_(encoding),
      format_(format),
      cuts_plainly_(cuts_plainly(format)),
      file_value_(value_in_file_bytes(test, encoding)) {}

bool RowMatcher::passes(std::string_view field_bytes) {
  if (!is_text_operator(test_.op())) return test_.passes(field_bytes, {}, encoding_);
  if (file_value_) {
    const bool passes_on_bytes = test_.passes(field_bytes, *file_value_, encoding_);
    const bool final_answer =
        !passes_on_bytes || encoding_ == EncodingCode::utf8 || test_.op() == FilterOperator::equals;
    if (final_answer) return passes_on_bytes;
  }
  display_.clear();
  append_display_text(field_bytes, encoding_, display_);
  return test_.passes(display_);
}

bool RowMatcher::matches(std::string_view record_bytes) {
  if (field_number_ < 1) return false;
  if (cuts_plainly_) {
    const PlainField plain = field_of_plain_record(record_bytes, format_.separator.front(), field_number_);
    if (plain.plain) return plain.field && passes(*plain.field);
  }
  return field_value(record_bytes, format_, field_number_, value_) && passes(value_);
}

}  // namespace tarnlow
