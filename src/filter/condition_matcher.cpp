/*
 * Picks, once per condition, a RowMatcher for a plain test of one field or a FieldSearch for
 * anything else, and forwards every matches call to whichever of the two the variant holds.
 */
#include "filter/condition_matcher.h"

namespace tarnlow {
namespace {

std::variant<RowMatcher, FieldSearch> matcher_for(const FilterCondition& condition, EncodingCode encoding,
                                                  const RecordFormat& format) {
  if (is_plain_field_test(condition)) {
    return std::variant<RowMatcher, FieldSearch>(std::in_place_type<RowMatcher>, condition.test, condition.field_index,
                                                 encoding, format);
  }
  return std::variant<RowMatcher, FieldSearch>(std::in_place_type<FieldSearch>, condition, encoding, format);
}

}  // namespace

ConditionMatcher::ConditionMatcher(const FilterCondition& condition, EncodingCode encoding, const RecordFormat& format)
    : matcher_(matcher_for(condition, encoding, format)) {}

bool ConditionMatcher::matches(std::string_view record) {
  // The generic lambda is instantiated for both alternatives, so each must offer matches taking a
  // string_view and returning something convertible to bool.
  return std::visit([record](auto& matcher) { return matcher.matches(record); }, matcher_);
}

}  // namespace tarnlow
