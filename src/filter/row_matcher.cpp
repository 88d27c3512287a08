/*
 * Tests whether one record's chosen field passes a filter condition. The constructor fixes the
 * 1-based field number and, for text operators, tries once to turn the value into the file's own
 * bytes. matches then cuts the record only as far as that field and hands the field's bytes to
 * passes. passes compares raw bytes when that encoded value exists, and otherwise decodes the
 * field into a reused buffer first.
 */
#include "filter/row_matcher.h"

#include "base/text_conversion.h"
#include "filter/file_bytes_of_text.h"

namespace tarnlow {

namespace {

// For "=" and "包含" the field's bytes can stand in for its display text where the
// value has a form in the document's bytes.
std::optional<std::string> value_in_file_bytes(const FieldTest& test, EncodingCode encoding) {
  if (!is_text_operator(test.op())) return std::nullopt;
  return file_bytes_of_text(test.value(), encoding);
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
    return test_.op() == FilterOperator::equals ? field_bytes == *file_value_
                                                : display_holds(field_bytes, *file_value_, encoding_);
  }
  display_.clear();
  append_display_text(field_bytes, encoding_, display_);
  return test_.passes(display_);
}

bool RowMatcher::matches(std::string_view record_bytes) {
  // A field index of -1 becomes field number 0, so no record matches.
  if (field_number_ < 1) return false;
  if (cuts_plainly_) {
    const PlainField plain = field_of_plain_record(record_bytes, format_.separator.front(), field_number_);
    // A plain cut that finds no such field fails the record; only a record the plain cut cannot
    // handle falls through to the full split.
    if (plain.plain) return plain.field && passes(*plain.field);
  }
  return field_value(record_bytes, format_, field_number_, value_) && passes(value_);
}

}  // namespace tarnlow
