#include "filter/field_search.h"

#include "base/field_splitter.h"

namespace tarnlow {

FieldSearch::FieldSearch(const FilterCondition& condition, EncodingCode encoding)
    : scope_(condition.scope),
      field_number_(condition.field_index + 1),
      encoding_(encoding),
      check_(condition),
      prefilter_(condition, encoding) {}

bool FieldSearch::matches(std::string_view line) {
  if (!prefilter_.may_pass(line)) return false;
  return scope_ == FieldScope::every_field ? any_field_passes(line) : chosen_field_passes(line);
}

bool FieldSearch::chosen_field_passes(std::string_view line) {
  if (field_number_ < 1) return false;
  if (const PlainLineField plain = field_of_plain_line(line, field_number_); plain.plain) {
    if (!plain.field) return false;
    shown_.clear();
    append_display_text(*plain.field, encoding_, shown_);
    return check_.passes(shown_);
  }
  split_fields(line, encoding_, FieldForm::display_text, fields_);
  return field_number_ <= fields_.size() && check_.passes(fields_.field(field_number_));
}

bool FieldSearch::any_field_passes(std::string_view line) {
  split_fields(line, encoding_, FieldForm::display_text, fields_);
  for (const std::string_view field : fields_.views()) {
    if (check_.passes(field)) return true;
  }
  return false;
}

}  // namespace tarnlow
