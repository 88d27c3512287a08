#include "filter/condition_matcher.h"

namespace tarnlow {
namespace {

std::variant<RowMatcher, FieldSearch> matcher_for(const FilterCondition& condition, EncodingCode encoding) {
  if (is_plain_field_test(condition)) {
    return std::variant<RowMatcher, FieldSearch>(std::in_place_type<RowMatcher>, condition.test, condition.field_index,
                                                 encoding);
  }
  return std::variant<RowMatcher, FieldSearch>(std::in_place_type<FieldSearch>, condition, encoding);
}

}  // namespace

ConditionMatcher::ConditionMatcher(const FilterCondition& condition, EncodingCode encoding)
    : matcher_(matcher_for(condition, encoding)) {}

bool ConditionMatcher::matches(std::string_view line) {
  return std::visit([line](auto& matcher) { return matcher.matches(line); }, matcher_);
}

}  // namespace tarnlow
