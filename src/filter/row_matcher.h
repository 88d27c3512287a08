#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "filter/filter_operators.h"
#include "base/encoding_code.h"
#include "base/field_splitter.h"

namespace tarnlow {

// Field k (counted from 1) of a text that holds no double quote, as split_fields
// would cut it; nothing when the text has fewer fields.
std::optional<std::string_view> field_of_unquoted_text(std::string_view text, std::int64_t k);

// Decides whether a line passes the filter's test on its chosen field, exactly as
// converting the line to display text, splitting it and testing the field would,
// but without splitting more of it than the test needs. Each thread that filters
// uses its own matcher.
class RowMatcher {
 public:
  // field_index is the 0-based item of the field list; -1 (none) matches nothing.
  RowMatcher(const FieldTest& test, int field_index, EncodingCode encoding);
  bool matches(std::string_view line_bytes);

 private:
  // The chosen field of a text as display text (converted from UTF-8 under the
  // UTF-8 rule), or nothing when the text has fewer fields; may point into field_.
  std::optional<std::string_view> chosen_field(std::string_view text, CharacterRule rule);
  bool passes_in_utf8(std::string_view field) const;

  const FieldTest& test_;
  std::int64_t field_number_;
  bool utf8_;
  // For "=" and "包含": the value as UTF-8, when testing a field's own UTF-8 bytes
  // against it answers as testing the field's display text against the value.
  std::optional<std::string> utf8_value_;
  std::string converted_;  // display text of a whole UTF-8 line
  std::string field_;      // the chosen field, when it is not a view of the line
};

}  // namespace tarnlow
