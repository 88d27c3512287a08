#pragma once

#include <string_view>
#include <variant>

#include "base/encoding_code.h"
#include "base/record_format.h"
#include "filter/field_search.h"
#include "filter/filter_condition.h"
#include "filter/row_matcher.h"

namespace tarnlow {

// Decides whether a line passes a filter condition: a test of the chosen field
// as typed goes to RowMatcher, which tests the field's own bytes where it can;
// anything more to FieldSearch. The condition must outlive the matcher. Each
// thread that filters uses its own.
class ConditionMatcher {
 public:
  ConditionMatcher(const FilterCondition& condition, EncodingCode encoding, const RecordFormat& format);
  bool matches(std::string_view record);

 private:
  std::variant<RowMatcher, FieldSearch> matcher_;
};

}  // namespace tarnlow
