/*
 * Maps operators to and from their UTF-8 names and tests one field against a value, comparing
 * bytes for = and 包含 and parsed numbers for the four comparisons.
 */
#include "filter/filter_operators.h"

#include <array>
#include <utility>

#include "filter/number_of_text.h"

namespace tarnlow {
namespace {

// Numbers closer than this count as equal: with the value 1000, a field reading 1000.00000005 is
// not > 1000 but is ≥ 1000.
constexpr double kTolerance = 0.0000001;

struct Named {
  std::string_view utf8;
  FilterOperator op;
};
constexpr std::array<Named, 6> kOperators{{{"=", FilterOperator::equals},
                                           {"包含", FilterOperator::contains},
                                           {"<", FilterOperator::less},
                                           {">", FilterOperator::greater},
                                           {"≤", FilterOperator::less_or_equal},
                                           {"≥", FilterOperator::greater_or_equal}}};

}  // namespace

// Only an exact byte match with a name in the table counts; any other text gives no operator.
std::optional<FilterOperator> operator_named(std::string_view text) {
  for (const Named& named : kOperators) {
    if (named.utf8 == text) return named.op;
  }
  return std::nullopt;
}

std::string_view operator_text(FilterOperator op) {
  for (const Named& named : kOperators) {
    if (named.op == op) return named.utf8;
  }
  // An operator that is not in the table gets an empty name.
  return {};
}

bool is_text_operator(FilterOperator op) { return op == FilterOperator::equals || op == FilterOperator::contains; }

// The value is parsed as a number once, as UTF-8, whatever the document's encoding.
FieldTest::FieldTest(FilterOperator op, std::string value)
    : op_(op), value_(std::move(value)), value_number_(number_of_text(value_, EncodingCode::utf8)) {}

bool FieldTest::passes(std::string_view field, std::string_view value, EncodingCode encoding) const {
  switch (op_) {
    // The text operators compare the bytes of field and value as given and ignore the encoding.
    case FilterOperator::equals: return field == value;
    case FilterOperator::contains: return field.find(value) != std::string_view::npos;
    default: break;
  }
  const double difference = number_of_text(field, encoding) - value_number_;
  switch (op_) {
    case FilterOperator::less: return difference < -kTolerance;
    case FilterOperator::greater: return difference > kTolerance;
    case FilterOperator::less_or_equal: return difference <= kTolerance;
    case FilterOperator::greater_or_equal: return difference >= -kTolerance;
    default: return false;
  }
}

}  // namespace tarnlow
