#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <re2/re2.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "base/encoding_code.h"
#include "base/text_conversion.h"
#include "filter/filter_operators.h"
#include "shared/record_reference.h"
#include "shared/row_match_reference.h"

namespace tarnlow::reference {

// What a filter's boxes ask for besides the field, the operator and the value.
struct SearchBoxes {
  bool every_field = false;
  bool regular_expression = false;
  bool ignore_case = false;
};

// A display text with each character replaced by its simple case folding, one
// character for one, as ICU folds them: the plain way of comparing without case.
inline std::u32string case_folded(std::string_view utf8) {
  std::u32string folded;
  std::int32_t i = 0;
  const auto length = static_cast<std::int32_t>(utf8.size());
  while (i < length) {
    UChar32 c = 0;
    U8_NEXT(utf8.data(), i, length, c);
    folded.push_back(static_cast<char32_t>(c < 0 ? 0xFFFD : u_foldCase(c, U_FOLD_CASE_DEFAULT)));
  }
  return folded;
}

// A field's display text against the typed value under the boxes: a regular
// expression through RE2 itself, text without case through ICU's folding, the
// rest as the six plain tests.
inline bool field_passes_with(FilterOperator op, std::string_view field, std::string_view value,
                              const SearchBoxes& boxes) {
  const bool text_operator = op == FilterOperator::equals || op == FilterOperator::contains;
  if (text_operator && boxes.regular_expression) {
    RE2::Options options;
    options.set_case_sensitive(!boxes.ignore_case);
    options.set_log_errors(false);
    const RE2 pattern(re2::StringPiece(value.data(), value.size()), options);
    const re2::StringPiece text(field.data(), field.size());
    return pattern.ok() &&
           (op == FilterOperator::equals ? RE2::FullMatch(text, pattern) : RE2::PartialMatch(text, pattern));
  }
  if (text_operator && boxes.ignore_case) {
    const std::u32string folded_field = case_folded(field);
    const std::u32string folded_value = case_folded(value);
    return op == FilterOperator::equals ? folded_field == folded_value
                                        : folded_field.find(folded_value) != std::u32string::npos;
  }
  return field_passes(op, field, value);
}

// Whether a record of a comma-separated document passes, the plain way: the whole
// record read by the quote rule, every value decoded into display text, then the
// chosen field (0-based; -1 for none) or each field in turn tested.
inline bool row_passes(FilterOperator op, std::string_view value, int field_index, const SearchBoxes& boxes,
                       EncodingCode encoding, std::string_view record) {
  const std::vector<std::string> values = record_values(record, ",", false);
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (!boxes.every_field && static_cast<int>(k) != field_index) continue;
    const std::string shown = encoding == EncodingCode::utf8 ? utf8_repaired(values[k]) : ansi_to_utf8(values[k]);
    if (field_passes_with(op, shown, value, boxes)) return true;
  }
  return false;
}

}  // namespace tarnlow::reference
