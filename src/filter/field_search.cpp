#include "filter/field_search.h"

#include "base/field_splitter.h"
#include "base/text_conversion.h"
#include "filter/byte_search.h"
#include "filter/file_bytes_of_text.h"

namespace tarnlow {

FieldSearch::FieldSearch(const FilterCondition& condition, EncodingCode encoding)
    : scope_(condition.scope),
      field_number_(condition.field_index + 1),
      encoding_(encoding),
      check_(condition),
      file_value_(is_text_operator(condition.test.op()) && !tests_with_pattern(condition)
                      ? file_bytes_of_text(condition.test.value(), encoding)
                      : std::nullopt),
      prefilter_(condition, encoding) {}

bool FieldSearch::matches(std::string_view line) {
  if (scope_ == FieldScope::chosen_field) return chosen_field_passes(line);
  return prefilter_.may_pass(line) && any_field_passes(line);
}

bool FieldSearch::chosen_field_passes(std::string_view line) {
  if (field_number_ < 1) return false;
  // A field without quotes is a run of the line's bytes, and only its own bytes
  // need be offered to the prefilter.
  if (const PlainLineField plain = field_of_plain_line(line, field_number_); plain.plain) {
    if (!plain.field || !prefilter_.may_pass(*plain.field)) return false;
    shown_.clear();
    append_display_text(*plain.field, encoding_, shown_);
    return check_.passes(shown_);
  }
  if (!prefilter_.may_pass(line)) return false;
  split_fields(line, encoding_, FieldForm::display_text, fields_);
  return field_number_ <= fields_.size() && check_.passes(fields_.field(field_number_));
}

bool FieldSearch::any_field_passes(std::string_view line) {
  // Without quotes each field is a run of the line's bytes: only a field whose
  // bytes hold the value need be decoded, and in UTF-8 not even that.
  const std::string_view text = text_before_nul(line);
  if (file_value_ && text.find('"') == std::string_view::npos) {
    bool passed = false;
    for_each_unquoted_field(text, [&](std::string_view field) {
      passed = field_bytes_pass(field);
      return !passed;
    });
    return passed;
  }
  split_fields(line, encoding_, FieldForm::display_text, fields_);
  for (const std::string_view field : fields_.views()) {
    if (check_.passes(field)) return true;
  }
  return false;
}

// A field's bytes against the value's: what they say is the answer, except that
// in code page 936 a find may lie across characters and is confirmed on the
// display text.
bool FieldSearch::field_bytes_pass(std::string_view field) {
  const bool equals = check_.op() == FilterOperator::equals;
  const bool found = equals ? field == *file_value_ : holds_bytes(field, *file_value_);
  if (!found || equals || encoding_ == EncodingCode::utf8) return found;
  shown_.clear();
  append_display_text(field, encoding_, shown_);
  return check_.passes(shown_);
}

}  // namespace tarnlow
