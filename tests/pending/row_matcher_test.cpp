#include <gtest/gtest.h>

#include <random>
#include <string>

#include "filter/row_matcher.h"
#include "base/text_conversion.h"
#include "base/field_splitter.h"

namespace tarnlow {
namespace {

// The straightforward way: the whole line as display text, split, then the test.
bool reference_matches(const FieldTest& test, int field_index, EncodingCode encoding, std::string_view line) {
  const std::string text = encoding == EncodingCode::utf8 ? utf8_to_ansi(line) : std::string(text_before_nul(line));
  FieldList fields;
  split_fields(text, fields);
  const std::int64_t k = field_index + 1;
  return field_index >= 0 && k <= fields.size() && test.passes(fields.field(k));
}

// Random lines over the bytes where shortcuts go wrong: quotes, commas, NUL, lead
// bytes before a quote or comma, UTF-8 sequences (E4 B8 AD is 中, E2 82 AC is €,
// which code page 936 holds as the single byte 0x80, like U+F8F5 as 0xFF) and broken ones, which a quote may split (EF " BC 95).
std::string random_line(std::mt19937& random) {
  static const std::string_view kPieces[] = {"a", "b", "1", "5", ".", " ", ",", ",", "\"", "\"", std::string_view("\0", 1),
                                             "\x81", "\xd6\xd0", "\xd6", "\xe4\xb8\xad", "\xe2\x82\xac", "\xe4\xb8",
                                             "\xa3\xb1", "-", "e", "\xef\xa3\xb5", "\xc3", "\xef", "\xbc\x95"};
  std::uniform_int_distribution<int> length(0, 14);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  std::string line;
  for (int n = length(random); n > 0; --n) line += kPieces[piece(random)];
  return line;
}

TEST(RowMatcher, AgreesWithSplittingTheWholeLine) {
  std::mt19937 random(20261213);
  // Values that may be tested on a UTF-8 field's own bytes ("a", "中", "a中") and
  // values that may not: '?', which stands for what the conversion could not hold,
  // and a lead byte without its trail, which is no text of the code page.
  const std::string values[] = {"a", "1", "5", "\xd6\xd0", "a\xd6\xd0", "\x80", "a,b", "?", "\x81"};
  const FilterOperator operators[] = {FilterOperator::equals, FilterOperator::contains, FilterOperator::less,
                                      FilterOperator::greater, FilterOperator::less_or_equal,
                                      FilterOperator::greater_or_equal};
  int matched = 0;
  for (int round = 0; round < 20000; ++round) {
    const std::string line = random_line(random);
    const std::string& value = values[round % std::size(values)];
    const FilterOperator op = operators[(round / std::size(values)) % std::size(operators)];
    const FieldTest test(op, value);
    for (EncodingCode encoding : {EncodingCode::ansi, EncodingCode::utf8}) {
      for (int field_index = -1; field_index < 4; ++field_index) {
        RowMatcher matcher(test, field_index, encoding);
        const bool expected = reference_matches(test, field_index, encoding, line);
        matched += expected;
        ASSERT_EQ(matcher.matches(line), expected)
            << "line " << ::testing::PrintToString(line) << " field " << field_index << " value " << value;
      }
    }
  }
  // The inputs must exercise both answers to mean anything.
  EXPECT_GT(matched, 1000);
}

}  // namespace
}  // namespace tarnlow
