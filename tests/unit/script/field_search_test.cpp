#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text_conversion.h"
#include "filter_script.h"
#include "script_harness.h"

namespace tarnlow::testing {
namespace {

enum class Encoding { utf8, gbk };

// Filters a file whose text is given in UTF-8 and written in the encoding (GBK
// through code page 936), and answers the last dump.
Json filtered(const std::string& utf8_content, Encoding encoding, const Filter& filter) {
  TemporaryFolder folder;
  const std::string bytes = encoding == Encoding::gbk ? *utf8_in_ansi(utf8_content) : utf8_content;
  Script script;
  script.open(folder.write("f.csv", bytes));
  add_filter(script, filter)("dump");
  return script.run().dumps.at(0);
}

struct Case {
  const char* name;
  std::string content;  // UTF-8, CR LF line ends
  Filter filter;
  std::vector<std::string> rows;  // the numbers of the rows found
};

void expect_rows_in_both_encodings(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    for (const Encoding encoding : {Encoding::utf8, Encoding::gbk}) {
      SCOPED_TRACE(std::string(c.name) + (encoding == Encoding::gbk ? " (GBK)" : " (UTF-8)"));
      EXPECT_EQ(row_numbers(filtered(c.content, encoding, c.filter)), c.rows);
    }
  }
}

constexpr Boxes kEveryField{.every_field = true};
constexpr Boxes kExpression{.regular_expression = true};
constexpr Boxes kIgnoreCase{.ignore_case = true};

const std::string kPeople =
    "名称,地址,备注\r\n"
    "王五,北京,无\r\n"
    "李四,张家口,无\r\n"
    "赵六,上海,找张三\r\n"
    "a,b,c\r\n"
    "\"a,b\",c,d\r\n"
    "150,20,x\r\n";

TEST(FieldSearch, EveryFieldPassesWhenAnyFieldDoes) {
  // clang-format off
  expect_rows_in_both_encodings({
      {"a value in any column", kPeople, {0, contains, "张", kEveryField}, {"2", "3"}},
      {"= on any column", kPeople, {0, equals, "无", kEveryField}, {"1", "2"}},
      {"a value across a comma spans two fields", kPeople, {0, contains, "a,b", kEveryField}, {"5"}},
      {"a value across a comma, =", kPeople, {0, equals, "a,b", kEveryField}, {"5"}},
      {"the field list has no say", kPeople, {2, contains, "北京", kEveryField}, {"1"}},
      {"a number in any column", kPeople, {0, greater, "100", kEveryField}, {"6"}},
      {"a number in no column", kPeople, {0, greater, "1000", kEveryField}, {}},
      {"text counts 0 in every field", kPeople, {0, less, "1", kEveryField}, {"1", "2", "3", "4", "5", "6"}},
      {"every field and a regular expression", kPeople,
       {0, contains, "^张|三$", {.every_field = true, .regular_expression = true}}, {"2", "3"}},
      // The quotes go: the field shows 张三, which the line's bytes do not hold in one piece.
      {"a value joined across quotes", "a,b\r\nx,\"张\"三\r\n", {0, equals, "张三", kEveryField}, {"1"}},
      {"an expression joined across quotes", "a,b\r\nx,\"张\"三\r\n",
       {0, contains, "张三$", {.every_field = true, .regular_expression = true}}, {"1"}},
  });
  // clang-format on
}

// GBK: 中 is D6 D0 and 兄 is D0 D6, so D0 D6 lies across 中中 and then is 兄; 兄
// is sought in every field of both lines, and found only in the second.
TEST(FieldSearch, EveryFieldFindsGbkCharactersNotBytesAcrossThem) {
  TemporaryFolder folder;
  const auto path = folder.write("g.csv", "a,b\r\nx,\xd6\xd0\xd6\xd0\r\n\xd6\xd0\xd0\xd6,y\r\n");
  Script script;
  script.open(path);
  add_filter(script, {0, contains, "兄", kEveryField})("dump");
  EXPECT_EQ(row_numbers(script.run().dumps.at(0)), std::vector<std::string>{"2"});
}

const std::string kNotes =
    "编号,备注\r\n"
    "1,ABC\r\n"
    "2,中文\r\n"
    "3,中文abc\r\n"
    "4,a中\r\n"
    "5,12345\r\n"
    "6,张三\r\n"
    "7,李四\r\n"
    "8,x.y\r\n";

TEST(FieldSearch, RegularExpressionsOverHanziAnchorsAndAlternatives) {
  // clang-format off
  expect_rows_in_both_encodings({
      {"a class of Hanzi", kNotes, {1, contains, "[\\p{Han}]", kExpression}, {"2", "3", "4", "6", "7"}},
      {"Hanzi only, =", kNotes, {1, equals, "[\\p{Han}]+", kExpression}, {"2", "6", "7"}},
      {"Hanzi only, anchored", kNotes, {1, contains, "^\\p{Han}+$", kExpression}, {"2", "6", "7"}},
      {"two Hanzi then a letter", kNotes, {1, contains, "\\p{Han}{2}[a-z]", kExpression}, {"3"}},
      {"anchored at the start", kNotes, {1, contains, "^a", kExpression}, {"4"}},
      {"anchored at the end", kNotes, {1, contains, "c$", kExpression}, {"3"}},
      {"alternatives", kNotes, {1, contains, "张三|李四", kExpression}, {"6", "7"}},
      {"= needs the whole field", kNotes, {1, equals, "\\d+", kExpression}, {"5"}},
      {"包含 a part of it", kNotes, {1, contains, "\\d{3}", kExpression}, {"5"}},
      {"a dot is any character", kNotes, {1, equals, "x.y", kExpression}, {"8"}},
      {"a dot as typed is a dot", kNotes, {1, contains, ".", {}}, {"8"}},
      {"the numeric operators ignore the box", kNotes, {1, greater, "12344", kExpression}, {"5"}},
      {"the expression ignores case", kNotes,
       {1, contains, "^abc|abc$", {.regular_expression = true, .ignore_case = true}}, {"1", "3"}},
  });
  // clang-format on
}

TEST(FieldSearch, CaseIsIgnoredOnlyWhenTheBoxIsUnchecked) {
  const std::string content =
      "v\r\n"
      "ＡＢ\r\n"  // full-width Latin
      "ａｂ\r\n"
      "Ab\r\n"
      "aB\r\n"
      "ΣΟΦΙΑ\r\n"
      "σοφια\r\n"
      "ЖУК\r\n"
      "жук\r\n";
  // clang-format off
  expect_rows_in_both_encodings({
      {"full-width capital finds small", content, {0, contains, "Ａ", kIgnoreCase}, {"1", "2"}},
      {"full-width small finds capital", content, {0, contains, "ａ", kIgnoreCase}, {"1", "2"}},
      {"Latin", content, {0, contains, "a", kIgnoreCase}, {"3", "4"}},
      {"Latin, =", content, {0, equals, "ab", kIgnoreCase}, {"3", "4"}},
      {"Greek", content, {0, equals, "σοφια", kIgnoreCase}, {"5", "6"}},
      {"Cyrillic", content, {0, contains, "Ж", kIgnoreCase}, {"7", "8"}},
      {"checked, case counts", content, {0, contains, "a", {}}, {"4"}},
      {"checked, full-width case counts", content, {0, contains, "Ａ", {}}, {"1"}},
  });
  // clang-format on
}

// Final sigma (ς) folds as σ does; code page 936 lacks it, so the file is UTF-8.
TEST(FieldSearch, FinalSigmaIsASigmaWithoutCase) {
  const Json dump = filtered("v\r\nΣΟΦΟΣ\r\nσοφος\r\nσοφοσ\r\n", Encoding::utf8, {0, equals, "σοφος", kIgnoreCase});
  EXPECT_EQ(row_numbers(dump), (std::vector<std::string>{"1", "2", "3"}));
}

TEST(FieldSearch, AnExpressionRe2RejectsIsReportedAndNothingChanges) {
  TemporaryFolder folder;
  const auto path = folder.write("r.csv", "a,b\r\n1,x\r\n2,y\r\n");
  Script script;
  script.open(path);
  add_filter(script, {1, contains, "x", {}})("dump")("click", "选择框_正则")("type", "编辑框_值", "(x")(
      "click", "按钮_筛选")("dump");
  const auto dumps = script.run().dumps;
  const Json& before = dumps.at(0);
  const Json& after = dumps.at(1);
  EXPECT_EQ(message_texts(after), std::vector<std::string>{"正则表达式有误：missing ): (x"});
  EXPECT_EQ(after["table"], before["table"]);
  EXPECT_EQ(after["status"], before["status"]);
  EXPECT_EQ(after["status_log"], Json::array());
  EXPECT_EQ(after["controls"]["按钮_筛选"], before["controls"]["按钮_筛选"]);
  EXPECT_TRUE(seven_buttons_enabled(after));
  EXPECT_EQ(after["timers"], before["timers"]);
  EXPECT_EQ(after["state"]["filter_active"], 0);
}

// A pattern that backtracking engines take 2^64 steps on: RE2 runs in time linear
// in the field, so the filter ends (a hang would end the test at ctest's limit).
TEST(FieldSearch, AnExpressionThatBacktrackingWouldNeverFinishEndsAtOnce) {
  const std::string many_a(64, 'a');
  const std::string content = "v\r\n" + many_a + "!\r\n" + many_a + "\r\n";
  // clang-format off
  expect_rows_in_both_encodings({
      {"nested repetition", content, {0, contains, "(a+)+$", kExpression}, {"2"}},
      {"alternatives that overlap", content, {0, equals, "(a|aa)*", kExpression}, {"2"}},
  });
  // clang-format on
}

TEST(FieldSearch, TheBoxesStartAsTheFormSaysAndEveryFieldDisablesTheFieldList) {
  TemporaryFolder folder;
  const auto path = folder.write("b.csv", "a,b\r\n1,2\r\n");
  Script script;
  script("dump");
  script.open(path);
  script("click", "选择框_所有字段")("dump")("select", "组合框_字段", 1)("dump")("click", "选择框_所有字段")("dump");
  const auto dumps = script.run().dumps;
  struct Box {
    const char* name;
    const char* text;
    bool checked;
  };
  const Box boxes[] = {{"选择框_所有字段", "所有字段", false},
                       {"选择框_正则", "正则", false},
                       {"选择框_区分大小写", "区分大小写", true},
                       {"选择框_结果中筛选", "在结果中筛选", false}};
  for (const Box& box : boxes) {
    SCOPED_TRACE(box.name);
    const Json& control = dumps.at(0)["controls"].at(box.name);
    EXPECT_EQ(control["text"], box.text);
    EXPECT_EQ(control["checked"], box.checked);
    EXPECT_EQ(control["enabled"], true);
    EXPECT_EQ(control["visible"], true);
  }
  EXPECT_EQ(dumps.at(1)["controls"]["选择框_所有字段"]["checked"], true);
  EXPECT_EQ(dumps.at(1)["combos"]["组合框_字段"]["items"], Json::array({"a", "b"}));
  // A disabled list takes no choice, as on screen; unchecked, it takes one again.
  EXPECT_EQ(dumps.at(2)["combos"]["组合框_字段"]["selected"], 0);
  EXPECT_EQ(dumps.at(3)["controls"]["选择框_所有字段"]["checked"], false);
  Script again;
  again.open(path)("click", "选择框_所有字段")("click", "选择框_所有字段")("select", "组合框_字段", 1)("dump");
  EXPECT_EQ(again.run().dumps.at(0)["combos"]["组合框_字段"]["selected"], 1);
}

}  // namespace
}  // namespace tarnlow::testing
