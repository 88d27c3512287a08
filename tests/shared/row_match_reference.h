#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/encoding_code.h"
#include "base/text_conversion.h"
#include "filter/filter_operators.h"
#include "shared/plain_number.h"
#include "shared/record_reference.h"

namespace tarnlow::reference {

// The six tests of a field's display text against a typed value, written out here
// afresh rather than taken from the program, so that a fault in the program's
// operators shows. The numeric tests compare with a tolerance of 10^-7.
inline bool field_passes(FilterOperator op, std::string_view field, std::string_view value) {
  constexpr double kTolerance = 0.0000001;
  const auto difference = [&] {
    return plain_number(field, EncodingCode::utf8) - plain_number(value, EncodingCode::utf8);
  };
  switch (op) {
    case FilterOperator::equals: return field == value;
    case FilterOperator::contains: return field.find(value) != std::string_view::npos;
    case FilterOperator::less: return difference() < -kTolerance;
    case FilterOperator::greater: return difference() > kTolerance;
    case FilterOperator::less_or_equal: return difference() <= kTolerance;
    case FilterOperator::greater_or_equal: return difference() >= -kTolerance;
  }
  return false;
}

// Whether a record of a comma-separated document matches, the plain way: the whole
// record read by the quote rule, the chosen field's value (0-based; -1 for none)
// decoded into display text, then the test.
inline bool row_matches(FilterOperator op, std::string_view value, int field_index, EncodingCode encoding,
                        std::string_view record) {
  if (field_index < 0) return false;
  const std::vector<std::string> values = record_values(record, ",", false);
  if (static_cast<std::size_t>(field_index) >= values.size()) return false;
  const std::string& field = values[static_cast<std::size_t>(field_index)];
  return field_passes(op, encoding == EncodingCode::utf8 ? utf8_repaired(field) : ansi_to_utf8(field), value);
}

}  // namespace tarnlow::reference
