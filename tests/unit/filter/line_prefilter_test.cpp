#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/text_conversion.h"
#include "filter/filter_condition.h"
#include "filter/line_prefilter.h"

namespace tarnlow {
namespace {

constexpr auto utf8 = EncodingCode::utf8;
constexpr auto gbk = EncodingCode::ansi;
constexpr auto plain = ValueSyntax::plain_text;
constexpr auto expression = ValueSyntax::regular_expression;
constexpr auto matched = LetterCase::matched;
constexpr auto ignored = LetterCase::ignored;

struct Case {
  const char* name;
  FilterOperator op;
  std::string value;  // as typed
  ValueSyntax syntax;
  LetterCase letter_case;
  EncodingCode encoding;
  std::string line;  // UTF-8, written in the encoding
  bool may_pass;
};

// A line the prefilter rules out must be one that no field of passes; the other
// way round it may let lines through (the fuzzer holds the whole matcher to the
// plain way). These cases show what it must keep and what it does rule out.
TEST(LinePrefilter, RulesOutOnlyLinesThatLackWhatAPassingFieldNeeds) {
  constexpr auto contains = FilterOperator::contains;
  // clang-format off
  const Case cases[] = {
      {"the value is missing", contains, "张三", plain, matched, utf8, "1,李四", false},
      {"the value is there", contains, "张三", plain, matched, utf8, "1,张三", true},
      {"quotes go from the text", contains, "张三", plain, matched, utf8, "1,\"张\"三", true},
      {"quotes hide nothing", contains, "张三", plain, matched, utf8, "1,\"李四\"", false},
      {"a value with a quote, no quote", contains, "a\"b", plain, matched, utf8, "x,a", false},
      {"a value with a quote, quotes", contains, "a\"b", plain, matched, utf8, "x,\"a\"\"b\"", true},
      {"GBK: the value's own bytes", contains, "张三", plain, matched, gbk, "1,张三", true},
      {"GBK: other bytes", contains, "张三", plain, matched, gbk, "1,李四", false},
      {"numbers are never ruled out", FilterOperator::greater, "5", plain, matched, utf8, "x", true},
      {"letters without case", contains, "ab", plain, ignored, utf8, "x,y", true},
      {"without case, the Hanzi of it", contains, "张a", plain, ignored, utf8, "x,y", false},
      {"without case, the Hanzi found", contains, "张a", plain, ignored, gbk, "x,张A", true},
      {"either alternative, neither", contains, "张三|李四", expression, matched, utf8, "王五", false},
      {"either alternative, one", contains, "张三|李四", expression, matched, gbk, "李四", true},
      {"an expression without strings", contains, "\\d+", expression, matched, utf8, "x", true},
      {"ASCII letters, missing", contains, "ABC", expression, matched, utf8, "x,y", false},
      {"ASCII letters, in capitals", contains, "ABC", expression, matched, utf8, "1,ABC", true},
      {"ASCII letters, in any case", contains, "ABC", expression, matched, utf8, "1,xabcx", true},
      {"(?i) ignores case", contains, "(?i)ABC", expression, matched, utf8, "x,y", true},
      {"the box ignores case", contains, "abc", expression, ignored, utf8, "x,y", true},
      {"U+212A lowers to k", contains, "\u212Ailo", expression, matched, utf8, "1,\u212Ailo", true},
      {"U+0130 lowers to i", contains, "\u0130x", expression, matched, utf8, "1,\u0130x", true},
      // GBK: 丄 is 81 41, a capital A as its second byte; lowered, the line holds 81 61 61.
      {"GBK: a capital inside a character", contains, "丄a", expression, matched, gbk, "x,丄a", true},
      {"GBK: the character alone", contains, "丄a", expression, matched, gbk, "x,丄", false},
      {"= needs what 包含 does", FilterOperator::equals, "张.*三", expression, matched, utf8, "张,三", true},
      {"= rules out as 包含 does", FilterOperator::equals, "张.*三", expression, matched, utf8, "张", false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FilterCondition condition{.test = FieldTest(c.op, c.value),
                                    .field_index = 1,
                                    .scope = FieldScope::every_field,
                                    .syntax = c.syntax,
                                    .letter_case = c.letter_case};
    LinePrefilter prefilter(condition, c.encoding);
    const std::string line = c.encoding == gbk ? *utf8_in_ansi(c.line) : c.line;
    EXPECT_EQ(prefilter.may_pass(line), c.may_pass);
    // A quote more is taken out again (unless the value holds one); nor does what
    // one line left behind reach the next.
    EXPECT_EQ(prefilter.may_pass("\"" + line), c.may_pass || c.value.find('"') != std::string::npos);
    EXPECT_EQ(prefilter.may_pass(line), c.may_pass);
  }
}

}  // namespace
}  // namespace tarnlow
