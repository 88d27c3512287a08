#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/encoding_code.h"

namespace tarnlow {

enum class FilterOperator { equals, contains, less, greater, less_or_equal, greater_or_equal };

// The operator named by an item of the operator list ("包含", "=", ">", "<", "≥",
// "≤"); nothing for any other text.
std::optional<FilterOperator> operator_named(std::string_view text);
// The item of the operator list that names the operator.
std::string_view operator_text(FilterOperator op);

bool is_text_operator(FilterOperator op);

// The test of one filter on a field's text: "=" when it equals the value, "包含"
// when the value occurs in it, and the numeric operators on the numbers the two
// texts begin with, within 1e-7. Texts are read in an encoding: the value as typed
// is UTF-8, a field is either display text (UTF-8) or the document's own bytes.
class FieldTest {
 public:
  FieldTest(FilterOperator op, std::string value);
  // A field as display text, or as its bytes in the document's encoding with the
  // value written in the same encoding: "=" and "包含" then compare bytes, and the
  // numeric operators read the number the display text would give. RowMatcher
  // knows where that answers as the test of the display text.
  bool passes(std::string_view field, std::string_view value, EncodingCode encoding) const;
  bool passes(std::string_view display_text) const { return passes(display_text, value_, EncodingCode::utf8); }
  FilterOperator op() const { return op_; }
  const std::string& value() const { return value_; }

 private:
  FilterOperator op_;
  std::string value_;
  double value_number_;
};

}  // namespace tarnlow
