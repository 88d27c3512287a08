#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnlow {

enum class FilterOperator { equals, contains, less, greater, less_or_equal, greater_or_equal };

// The operator named by an item of the operator list ("包含", "=", ">", "<", "≥",
// "≤", as code-page-936 text); nothing for any other text.
std::optional<FilterOperator> operator_named(std::string_view text);

// The test of one filter: whether a field passes the operator's test against the
// value. Text tests compare bytes; the numeric ones compare the numbers of the
// texts within 1e-7.
class FieldTest {
 public:
  FieldTest(FilterOperator op, std::string_view value);
  bool passes(std::string_view field) const;
  FilterOperator op() const { return op_; }
  const std::string& value() const { return value_; }

 private:
  FilterOperator op_;
  std::string value_;
  double value_number_;
};

// Whether `value` occurs in `text` starting at a character: a byte from 0x80 up
// and the byte after it are one character, and no match starts inside one.
bool contains_at_character(std::string_view text, std::string_view value);

}  // namespace tarnlow
