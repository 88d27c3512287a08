#include "filter/field_search.h"

#include <algorithm>

#include "base/field_splitter.h"
#include "base/text_conversion.h"
#include "filter/byte_search.h"
#include "filter/file_bytes_of_text.h"

namespace tarnlow {

namespace {

// Hands each field of a record that holds no quote to `visit` until it answers
// false; a separator that ends the record starts no further field.
template <typename Visit>
void for_each_plain_field(std::string_view record, char separator, Visit visit) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = record.find(separator, start);
    if (end == std::string_view::npos) {
      visit(record.substr(start));
      return;
    }
    if (!visit(record.substr(start, end - start))) return;
    start = end + 1;
    if (start >= record.size()) return;
  }
}

}  // namespace

FieldSearch::FieldSearch(const FilterCondition& condition, EncodingCode encoding, const RecordFormat& format)
    : scope_(condition.scope),
      field_number_(condition.field_index + 1),
      encoding_(encoding),
      format_(format),
      cuts_plainly_(cuts_plainly(format)),
      check_(condition),
      file_value_(is_text_operator(condition.test.op()) && !tests_with_pattern(condition)
                      ? file_bytes_of_text(condition.test.value(), encoding)
                      : std::nullopt),
      prefilter_(condition, encoding) {}

bool FieldSearch::matches(std::string_view record) {
  if (scope_ == FieldScope::chosen_field) return chosen_field_passes(record);
  return prefilter_.may_pass(record) && any_field_passes(record);
}

bool FieldSearch::chosen_field_passes(std::string_view record) {
  if (field_number_ < 1) return false;
  // A field without quotes is a run of the record's bytes, and only its own bytes
  // need be offered to the prefilter.
  if (cuts_plainly_) {
    const PlainField plain = field_of_plain_record(record, format_.separator.front(), field_number_);
    if (plain.plain) {
      if (!plain.field || !prefilter_.may_pass(*plain.field)) return false;
      shown_.clear();
      append_display_text(*plain.field, encoding_, shown_);
      return check_.passes(shown_);
    }
  }
  if (!prefilter_.may_pass(record) || !field_value(record, format_, field_number_, value_)) return false;
  shown_.clear();
  append_display_text(value_, encoding_, shown_);
  return check_.passes(shown_);
}

bool FieldSearch::any_field_passes(std::string_view record) {
  if (!file_value_) {
    split_fields(record, format_, encoding_, FieldForm::display_text, fields_);
    for (const std::string_view field : fields_.views()) {
      if (check_.passes(field)) return true;
    }
    return false;
  }
  // Without quotes each field is a run of the record's bytes. Otherwise the fields
  // are cut as the document's bytes: only a field whose bytes hold the value need
  // be decoded, and in UTF-8 not even that.
  const std::string_view text = text_before_nul(record);
  if (cuts_plainly_ && text.find('"') == std::string_view::npos) {
    return check_.op() == FilterOperator::contains && !file_value_->empty() ? plain_record_holds_value(text)
                                                                            : plain_fields_pass(text);
  }
  split_fields(record, format_, encoding_, FieldForm::file_bytes, fields_);
  for (const std::string_view field : fields_.views()) {
    if (field_bytes_pass(field)) return true;
  }
  return false;
}

bool FieldSearch::plain_fields_pass(std::string_view text) {
  bool passed = false;
  for_each_plain_field(text, format_.separator.front(), [&](std::string_view field) {
    passed = field_bytes_pass(field);
    return !passed;
  });
  return passed;
}

// One search over the record's bytes: a find lies in the field between the
// separators around it, unless it holds a separator itself, which no field of a
// record without quotes does.
bool FieldSearch::plain_record_holds_value(std::string_view text) {
  const std::string_view value = *file_value_;
  const char separator = format_.separator.front();
  if (value.find(separator) != std::string_view::npos) return false;
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t found = find_bytes(text, value, from);
    if (found == std::string_view::npos) return false;
    const std::size_t separator_before = text.rfind(separator, found);
    const std::size_t start = separator_before == std::string_view::npos ? 0 : separator_before + 1;
    const std::size_t end = std::min(text.find(separator, found + value.size()), text.size());
    // In code page 936 a find may lie across characters and not pass; a later one
    // can only pass in a later field.
    if (field_bytes_pass(text.substr(start, end - start))) return true;
    from = end + 1;
  }
  return false;
}

// A field's bytes against the value's; in code page 936 a find counts only where
// a character of the field starts.
bool FieldSearch::field_bytes_pass(std::string_view field) {
  return check_.op() == FilterOperator::equals ? field == *file_value_ : display_holds(field, *file_value_, encoding_);
}

}  // namespace tarnlow
