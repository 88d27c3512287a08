#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/encoding_code.h"
#include "base/field_splitter.h"
#include "base/record_format.h"
#include "filter/filter_operators.h"

namespace tarnlow {

// Decides whether a record passes the filter's test on its chosen field, exactly
// as splitting the record into display text and testing the field would, but
// without splitting more of it than the test needs, and, where the answer is the
// same, on the value's own bytes without decoding them. Each thread that filters
// uses its own matcher.
class RowMatcher {
 public:
  // field_index is the 0-based item of the field list; -1 (none) matches nothing.
  RowMatcher(const FieldTest& test, int field_index, EncodingCode encoding, const RecordFormat& format);
  bool matches(std::string_view record_bytes);

 private:
  bool passes(std::string_view field_bytes);

  const FieldTest& test_;
  const std::int64_t field_number_;
  const EncodingCode encoding_;
  const RecordFormat format_;
  // Records that hold no quote before the chosen field's end are cut in one pass.
  const bool cuts_plainly_;
  // For "=" and "包含": the value as the document's own bytes, when testing a
  // field's bytes against them answers as testing its display text against the
  // value (in code page 936 a find of "包含" counts where a character starts).
  // Nothing when it would not: a value that code page 936 holds only in four bytes
  // or not at all, one that holds a private-use character, or one that shows U+FFFD.
  const std::optional<std::string> file_value_;
  std::string value_;    // the chosen field's value, as the file's bytes
  std::string display_;  // the chosen field as display text
};

}  // namespace tarnlow
