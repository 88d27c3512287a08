#include "filter/row_matcher.h"

#include "base/text_conversion.h"

namespace tarnlow {

std::optional<std::string_view> field_of_unquoted_text(std::string_view text, std::int64_t k) {
  std::optional<std::string_view> found;
  std::int64_t field = 0;
  for_each_unquoted_field(text, [&](std::string_view piece) {
    if (++field < k) return true;
    found = piece;
    return false;
  });
  return found;
}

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

// The chosen field's runs (the bytes between its quotes), as a walk over a line
// with quotes hands them out; the walk stops right after the field.
struct ChosenFieldSink {
  std::int64_t wanted;
  std::int64_t current;
  std::vector<std::string_view>& runs;
  void append(std::string_view run) {
    if (current == wanted) runs.push_back(run);
  }
  bool next_field() { return ++current <= wanted; }
  void restart() {
    runs.clear();
    current = 1;
  }
};

}  // namespace

RowMatcher::RowMatcher(const FieldTest& test, int field_index, EncodingCode encoding)
    : test_(test),
      field_number_(field_index + 1),
      encoding_(encoding),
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

bool RowMatcher::matches(std::string_view line_bytes) {
  if (field_number_ < 1) return false;
  if (const PlainLineField plain = field_of_plain_line(line_bytes, field_number_); plain.plain) {
    return plain.field && passes(*plain.field);
  }
  const std::string_view text = text_before_nul(line_bytes);
  if (text.find('"') == std::string_view::npos) {
    const std::optional<std::string_view> field = field_of_unquoted_text(text, field_number_);
    return field && passes(*field);
  }
  runs_.clear();
  ChosenFieldSink sink{field_number_, 1, runs_};
  walk_quoted_fields(text, sink, character_rule_of(encoding_));
  if (sink.current < field_number_) return false;
  if (runs_.size() == 1) return passes(runs_.front());
  // Each run is decoded on its own, as the table shows it.
  display_.clear();
  for (const std::string_view run : runs_) append_display_text(run, encoding_, display_);
  return test_.passes(display_);
}

}  // namespace tarnlow
