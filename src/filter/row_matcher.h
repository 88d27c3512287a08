#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/encoding_code.h"
#include "base/field_splitter.h"
#include "filter/filter_operators.h"

namespace tarnlow {

// Field k (counted from 1) of a text that holds no double quote, as split_fields
// would cut it; nothing when the text has fewer fields.
std::optional<std::string_view> field_of_unquoted_text(std::string_view text, std::int64_t k);

// Decides whether a line passes the filter's test on its chosen field, exactly as
// splitting the line into display text and testing the field would, but without
// splitting more of it than the test needs, and, where the answer is the same,
// on the field's own bytes without decoding them. Each thread that filters uses
// its own matcher.
class RowMatcher {
 public:
  // field_index is the 0-based item of the field list; -1 (none) matches nothing.
  RowMatcher(const FieldTest& test, int field_index, EncodingCode encoding);
  bool matches(std::string_view line_bytes);

 private:
  bool passes(std::string_view field_bytes);

  const FieldTest& test_;
  const std::int64_t field_number_;
  const EncodingCode encoding_;
  // For "=" and "包含": the value as the document's own bytes, when testing a
  // field's bytes against them answers as testing its display text against the
  // value (in code page 936 a find of "包含" is confirmed on the display text).
  // Nothing when it would not: a value that code page 936 holds only in four bytes
  // or not at all, one that holds a private-use character, or one that shows U+FFFD.
  const std::optional<std::string> file_value_;
  std::vector<std::string_view> runs_;  // the chosen field's runs of a quoted line
  std::string display_;                 // the chosen field as display text
};

}  // namespace tarnlow
