// The filter's row matcher, which splits only as far as the chosen field and tests
// the field's own bytes where it can, against the plain way: the whole record read
// by the plain quote rule into display text, and the chosen field tested with
// operators written out afresh, so that a fault shared by the matcher and the
// program's splitter or operators cannot hide. Each record of the input (cut by
// the reference) is matched as UTF-8 and as code page 936, with the comma. With
// the search boxes (every field, a regular expression, case ignored), the
// condition matcher, which rules records out on their bytes before it splits any,
// against the plain way again: every field of the whole record read and decoded,
// the expression run by RE2 on each, case folded by ICU.
//
// Input: one byte for the operator, one for the field, one whose lowest bit says
// how the value is decoded (0: as UTF-8, 1: as code page 936, which gives the
// characters that only GB18030's four-byte sequences hold) and whose next three
// bits check the boxes (2: every field, 4: regular expression, 8: case ignored),
// then the value's bytes up to the first NUL byte and the line after it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_conversion.h"
#include "filter/condition_matcher.h"
#include "filter/filter_condition.h"
#include "filter/filter_operators.h"
#include "filter/row_matcher.h"
#include "filter/text_pattern.h"
#include "fuzz_check.h"
#include "shared/row_match_reference.h"
#include "shared/row_search_reference.h"

using tarnlow::EncodingCode;
using tarnlow::FilterOperator;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const auto op = static_cast<FilterOperator>(data[0] % 6);
  const int field_index = data[1] % 6 - 1;
  const bool value_in_gbk = (data[2] & 1) != 0;
  const tarnlow::reference::SearchBoxes boxes{
      .every_field = (data[2] & 2) != 0, .regular_expression = (data[2] & 4) != 0, .ignore_case = (data[2] & 8) != 0};
  const std::string_view rest(reinterpret_cast<const char*>(data) + 3, size - 3);
  const std::size_t nul = rest.find('\0');
  const std::string_view value_bytes = rest.substr(0, nul);
  // Without a NUL byte the line is empty and has no address, as an empty file's.
  const std::string_view line = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
  // A typed value is always whole characters.
  const std::string value = value_in_gbk ? tarnlow::ansi_to_utf8(value_bytes) : tarnlow::utf8_repaired(value_bytes);

  const tarnlow::FilterCondition condition{
      .test = tarnlow::FieldTest(op, value),
      .field_index = field_index,
      .scope = boxes.every_field ? tarnlow::FieldScope::every_field : tarnlow::FieldScope::chosen_field,
      .syntax = boxes.regular_expression ? tarnlow::ValueSyntax::regular_expression : tarnlow::ValueSyntax::plain_text,
      .letter_case = boxes.ignore_case ? tarnlow::LetterCase::ignored : tarnlow::LetterCase::matched};
  // The filter refuses an expression RE2 rejects before any line is tested.
  if (tarnlow::pattern_error(condition)) return 0;
  const bool as_typed = !boxes.every_field && !boxes.regular_expression && !boxes.ignore_case;
  for (const EncodingCode encoding : {EncodingCode::utf8, EncodingCode::ansi}) {
    const tarnlow::RecordFormat format{",", tarnlow::character_rule_of(encoding)};
    tarnlow::RowMatcher row_matcher(condition.test, field_index, encoding, format);
    tarnlow::ConditionMatcher matcher(condition, encoding, format);
    const std::vector<std::uint64_t> starts = tarnlow::reference::read_records(line, ",", false).starts;
    for (std::size_t k = 0; k < starts.size(); ++k) {
      std::string_view record =
          line.substr(starts[k], (k + 1 < starts.size() ? starts[k + 1] : line.size()) - starts[k]);
      if (record.ends_with('\n')) record.remove_suffix(1);
      if (record.ends_with('\r')) record.remove_suffix(1);
      // A matcher serves a whole pass: what one record leaves behind must not reach
      // the next, so the value's bytes come between the record and the record again.
      const std::string_view between = value_bytes.substr(0, value_bytes.find_first_of("\r\n"));
      for (const std::string_view text : {record, between, record}) {
        const bool expected = as_typed ? tarnlow::reference::row_matches(op, value, field_index, encoding, text)
                                       : tarnlow::reference::row_passes(op, value, field_index, boxes, encoding, text);
        if (as_typed) FUZZ_CHECK(row_matcher.matches(text) == expected);
        FUZZ_CHECK(matcher.matches(text) == expected);
      }
    }
  }
  return 0;
}
