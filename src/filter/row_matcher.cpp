#include "filter/row_matcher.h"

#include "base/text_conversion.h"
#include "filter/file_bytes_of_text.h"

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

// For "=" and "包含" the field's bytes can stand in for its display text where the
// value has a form in the document's bytes.
std::optional<std::string> value_in_file_bytes(const FieldTest& test, EncodingCode encoding) {
  if (!is_text_operator(test.op())) return std::nullopt;
  return file_bytes_of_text(test.value(), encoding);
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
