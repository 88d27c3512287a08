#pragma once

#include <string>
#include <string_view>

#include "base/encoding_code.h"
#include "base/text_conversion.h"
#include "filter/filter_operators.h"
#include "shared/field_split_reference.h"
#include "shared/plain_number.h"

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

// Whether a line of the document matches, the plain way: the whole line cut by
// the plain splitting rule, each run of the chosen field (0-based; -1 for none)
// decoded into display text, then the test.
inline bool row_matches(FilterOperator op, std::string_view value, int field_index, EncodingCode encoding,
                        std::string_view line) {
  if (field_index < 0) return false;
  const auto fields = field_runs(line, encoding);
  if (static_cast<std::size_t>(field_index) >= fields.size()) return false;
  std::string shown;
  for (const std::string_view run : fields[static_cast<std::size_t>(field_index)]) {
    shown += encoding == EncodingCode::utf8 ? utf8_repaired(run) : ansi_to_utf8(run);
  }
  return field_passes(op, shown, value);
}

}  // namespace tarnlow::reference
