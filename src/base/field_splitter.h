#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/encoding_code.h"
#include "base/field_list.h"
#include "base/record_format.h"

namespace tarnlow {

// Field k (counted from 1) of a record cut at a one-byte separator that is never
// a character's second byte, when neither a double quote nor a NUL byte comes
// before the field's end: quotes after it cannot move it, nor a NUL cut it. The
// filter meets such fields almost always, and this one pass stops at the field's
// end. `plain` is false when the field needs the whole walk, and then `field` is
// nothing.
struct PlainField {
  bool plain = true;
  std::optional<std::string_view> field;
};
PlainField field_of_plain_record(std::string_view record, char separator, std::int64_t k);

// Whether field_of_plain_record may cut records of this format.
bool cuts_plainly(const RecordFormat& format);

// What a split keeps of a field: its value as the document's bytes (the export
// writes them), or its display text.
enum class FieldForm { file_bytes, display_text };

// Cuts a record, up to its first NUL byte, into the values of its fields by the
// quote rule (base/record_walk.h). A quoted field that is still open at the end of
// the record is read as if its quote protected nothing: the record was ended at
// that quote's line end. As display text each value is decoded on its own.
void split_fields(std::string_view record, const RecordFormat& format, EncodingCode encoding, FieldForm form,
                  FieldList& fields);

// The value of field k (counted from 1) of a record as split_fields cuts it, as
// the document's bytes; false when the record has fewer fields.
bool field_value(std::string_view record, const RecordFormat& format, std::int64_t k, std::string& value);

// Appends a document's bytes as display text: code page 936 decoded, UTF-8 with
// its ill-formed sequences replaced.
void append_display_text(std::string_view bytes, EncodingCode encoding, std::string& text);

}  // namespace tarnlow
