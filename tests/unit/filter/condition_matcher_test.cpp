#include "filter/condition_matcher.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_conversion.h"
#include "filter/filter_condition.h"
#include "shared/record_reference.h"
#include "shared/row_search_reference.h"

namespace tarnlow {
namespace {

// The matcher seeks a value in a record's bytes before it splits the record, and
// takes quotes out only around a find: every such shortcut must answer as the
// plain way does, which splits the whole record by the quote rule and tests each
// field's display text.
bool passes_the_plain_way(const FilterCondition& condition, std::string_view separator, EncodingCode encoding,
                          std::string_view record) {
  const reference::SearchBoxes boxes{.every_field = condition.scope == FieldScope::every_field,
                                     .regular_expression = condition.syntax == ValueSyntax::regular_expression,
                                     .ignore_case = condition.letter_case == LetterCase::ignored};
  const bool pairs_bytes = encoding == EncodingCode::ansi && separator == "|";
  const std::vector<std::string> values = reference::record_values(record, separator, pairs_bytes);
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (!boxes.every_field && static_cast<int>(k) != condition.field_index) continue;
    const std::string shown = encoding == EncodingCode::utf8 ? utf8_repaired(values[k]) : ansi_to_utf8(values[k]);
    if (reference::field_passes_with(condition.test.op(), shown, condition.test.value(), boxes)) return true;
  }
  return false;
}

// Pieces that records are made of, as code page 936 bytes: 退 CD CB, 货 BB F5,
// 亅 81 7C (its second byte is the bar), 丄 81 41 (a capital A as its second byte),
// lone lead bytes that pair with what follows, and a four-byte character, 81 30 81
// 30 (U+0080). Each value below is made of the same pieces, so that finds are
// frequent: in a quoted field, across a separator, straddling two fields, across a
// quote that goes, across characters, and inside a character whose second byte is
// a separator. The UTF-8 records are made of the same characters and of broken
// sequences.
const std::vector<std::string_view> kGbkPieces = {
    "\xcd\xcb", "\xbb\xf5", "\x81\x7c", "\x81\x41", "\xcd", "\x81", "\x81\x30\x81\x30",       "a",
    "A",        ",",        "|",        "\"",       "\"",   "\"\"", std::string_view("\0", 1)};
const std::vector<std::string_view> kUtf8Pieces = {
    "退", "货", "亅", "丄", "\xe9", "\xe4\xb8", "a", "A", ",", "|", "\"", "\"", "\"\"", std::string_view("\0", 1)};

struct Value {
  FilterOperator op;
  const char* text;  // UTF-8, as typed
};
// clang-format off
const Value kValues[] = {
    {FilterOperator::contains, "退货"}, {FilterOperator::contains, "货a"},  {FilterOperator::contains, "a,退"},
    {FilterOperator::contains, "亅a"},  {FilterOperator::contains, "a|"},  {FilterOperator::contains, "A"},
    {FilterOperator::contains, "a\""},  {FilterOperator::contains, "丄"},  {FilterOperator::contains, "货"},
    {FilterOperator::equals, "退货"},   {FilterOperator::equals, "a"},     {FilterOperator::equals, "亅"},
};
// clang-format on

TEST(ConditionMatcher, ShortcutsOnRecordBytesAnswerAsTheWholeSplitDoes) {
  std::mt19937 generator(4180);
  for (const EncodingCode encoding : {EncodingCode::ansi, EncodingCode::utf8}) {
    const std::vector<std::string_view>& pieces = encoding == EncodingCode::ansi ? kGbkPieces : kUtf8Pieces;
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 16);
    std::vector<std::string> records;
    for (int r = 0; r < 600; ++r) {
      std::string record;
      for (int n = length(generator); n > 0; --n) record += pieces[piece(generator)];
      records.push_back(record);
    }
    for (const std::string_view separator : {",", "|"}) {
      for (const Value& value : kValues) {
        for (const FieldScope scope : {FieldScope::every_field, FieldScope::chosen_field}) {
          for (const LetterCase letter_case : {LetterCase::matched, LetterCase::ignored}) {
            const FilterCondition condition{.test = FieldTest(value.op, value.text),
                                            .field_index = 1,
                                            .scope = scope,
                                            .syntax = ValueSyntax::plain_text,
                                            .letter_case = letter_case};
            ConditionMatcher matcher(condition, encoding, {std::string(separator), character_rule_of(encoding)});
            for (const std::string& record : records) {
              SCOPED_TRACE(::testing::Message()
                           << "value " << value.text << ", separator " << separator << ", every field "
                           << (scope == FieldScope::every_field) << ", caseless "
                           << (letter_case == LetterCase::ignored) << ", encoding " << static_cast<int>(encoding)
                           << ", record " << ::testing::PrintToString(record));
              ASSERT_EQ(matcher.matches(record), passes_the_plain_way(condition, separator, encoding, record));
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace tarnlow
