/*
 * Tests filtering within an earlier result and the cells highlighted for what passed. Scripts
 * build each filter with add_filter and click 选择框_结果中筛选 after the first one, so each later filter
 * narrows the rows of the one before it, and the status text lists the chained conditions.
 * conditions_in cuts the time and rate, which depend on the machine, out of that status.
 * Highlights are read from the dump's matches array as [row, column, start, length], and each case
 * is checked once in UTF-8 and once in code page 936.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "base/text_conversion.h"
#include "filter_script.h"
#include "script_harness.h"

namespace tarnlow::testing {
namespace {

// Field list items 0..3 are 编号, 对方, 金额 and 日期, which is what the Filter field numbers below refer
// to.
const std::string kPayments =
    "编号,对方,金额,日期\r\n"
    "1,张三,500,2024-03-01\r\n"
    "2,张三,1500,2024-03-15\r\n"
    "3,李四,2000,2024-03-20\r\n"
    "4,张伟,3000,2024-04-02\r\n"
    "5,张三,1200,2024-03-30\r\n"
    "6,王五,800,2024-03-05\r\n"
    "7,张三丰,5000,2024-05-01\r\n"
    "8,张三,999,2024-03-10\r\n";

// The time and rate of a status depend on the machine; the conditions after them do not.
std::string conditions_in(const Json& dump) {
  std::smatch found;
  const std::string status = dump["status"][0].get<std::string>();
  // The part after the rate is optional; when the status lacks it, group 1 does not match and
  // str() gives "", which is what a first filter yields.
  const std::regex report(R"(筛选完毕,共耗时 \d+ 秒 \| 引擎搜索效率 [\d,]+ 项/秒(?: \| (.*))?)");
  // A status that is no report comes back with a prefix, so the test failure shows the text
  // instead of an empty string.
  if (!std::regex_match(status, found, report)) return "not a report: " + status;
  return found[1].str();
}

// Traced: 张 in 对方 keeps rows 1,2,4,5,7,8; 金额 > 1000 keeps 2 (1500), 4 (3000), 5 (1200) and 7
// (5000); dates starting 2024-03 keep 2 and 5; = 张三 keeps both, since row 7 holds 张三丰.
TEST(FilterResult, EachFilterWithinTheResultNarrowsItUntilPagingEndsIt) {
  TemporaryFolder folder;
  Script script;
  script.open(folder.write("p.csv", kPayments));
  add_filter(script, {1, contains, "张", {}})("dump")("click", "选择框_结果中筛选");
  add_filter(script, {2, greater, "1000", {}})("dump");
  add_filter(script, {0, contains, "^2024-03", {.every_field = true, .regular_expression = true}})("dump");
  // Paging to the first page ends the narrowed result: that dump shows all eight rows and no
  // highlights.
  add_filter(script, {1, equals, "张三", {}})("dump")("click", "按钮_首页")("dump");
  // The box is still checked, but no result is on view: the filter starts from the whole file.
  add_filter(script, {3, contains, "-04-", {}})("dump");
  const auto dumps = script.run().dumps;

  struct Step {
    const char* name;
    std::vector<std::string> rows;
    std::string conditions;
  };
  const Step steps[] = {
      {"the first filter", {"1", "2", "4", "5", "7", "8"}, ""},
      {"within it", {"2", "4", "5", "7"}, "筛选条件：对方 包含 张 且 金额 > 1000"},
      {"within that", {"2", "5"}, "筛选条件：对方 包含 张 且 金额 > 1000 且 所有字段 正则 ^2024-03"},
      {"a third time", {"2", "5"}, "筛选条件：对方 包含 张 且 金额 > 1000 且 所有字段 正则 ^2024-03 且 对方 = 张三"},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(steps[i].name);
    EXPECT_EQ(row_numbers(dumps.at(i)), steps[i].rows);
    EXPECT_EQ(conditions_in(dumps.at(i)), steps[i].conditions);
    // The last message of each step reports the count of rows found, matching the expected row
    // list.
    EXPECT_EQ(message_texts(dumps.at(i)).back(), "筛选结束,共找到 " + std::to_string(steps[i].rows.size()) + " 个结果");
  }
  const Json& paged = dumps.at(4);
  EXPECT_EQ(row_numbers(paged), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
  EXPECT_EQ(paged["table"]["matches"], Json::array());
  const Json& after_paging = dumps.at(5);
  EXPECT_EQ(row_numbers(after_paging), std::vector<std::string>{"4"});
  EXPECT_EQ(conditions_in(after_paging), "");
}

// A result without rows is a result all the same: nothing is found within it.
TEST(FilterResult, WithinAnEmptyResultNothingIsFound) {
  TemporaryFolder folder;
  Script script;
  script.open(folder.write("p.csv", kPayments));
  // 赵 matches no row, so the second filter runs within an empty result and finds nothing, yet the
  // status still chains both conditions.
  add_filter(script, {1, contains, "赵", {}})("click", "选择框_结果中筛选");
  add_filter(script, {1, contains, "张", {}})("dump");
  const Json dump = script.run().dumps.at(0);
  EXPECT_EQ(row_numbers(dump), std::vector<std::string>{});
  EXPECT_EQ(conditions_in(dump), "筛选条件：对方 包含 赵 且 对方 包含 张");
}

struct HighlightCase {
  const char* name;
  std::string content;          // UTF-8
  std::vector<Filter> filters;  // each after the first within the result before it
  Json matches;                 // [[ROW, COLUMN, START, LENGTH], ...]
};

// The box is clicked once, just before the second filter, and stays checked for every filter after
// it.
Json highlights_of(const std::string& file_bytes, const std::vector<Filter>& filters) {
  TemporaryFolder folder;
  Script script;
  script.open(folder.write("h.csv", file_bytes));
  for (std::size_t i = 0; i < filters.size(); ++i) {
    if (i == 1) script("click", "选择框_结果中筛选");
    add_filter(script, filters[i]);
  }
  script("dump");
  return script.run().dumps.at(0)["table"]["matches"];
}

// Column 0 is [ID]; column k shows field k. Starts and lengths count characters.
TEST(FilterResult, WhatPassedIsHighlightedInItsCells) {
  // In row 0, 名称 张三张四张 holds 张 at characters 0, 2 and 4, and 备注 x张 holds it at 1; row 1's 备注 张
  // holds it at 0.
  const std::string names = "编号,名称,备注\r\n1,张三张四张,x张\r\n2,李四,张\r\n";
  const std::string numbers = "编号,名称,备注\r\n1,a1b1,11\r\n";
  // clang-format off
  const HighlightCase cases[] = {
      {"every match of 包含 in the chosen field", names, {{1, contains, "张", {}}},
       {{0, 2, 0, 1}, {0, 2, 2, 1}, {0, 2, 4, 1}}},
      {"every field, and never the row's number", numbers, {{0, contains, "1", {.every_field = true}}},
       {{0, 1, 0, 1}, {0, 2, 1, 1}, {0, 2, 3, 1}, {0, 3, 0, 1}, {0, 3, 1, 1}}},
      {"every field over two rows", names, {{0, contains, "张", {.every_field = true}}},
       {{0, 2, 0, 1}, {0, 2, 2, 1}, {0, 2, 4, 1}, {0, 3, 1, 1}, {1, 3, 0, 1}}},
      {"= marks the whole field", names, {{2, equals, "张", {}}}, {{0, 3, 0, 1}}},
      {"a numeric operator marks the whole field", numbers, {{0, greater, "0", {}}}, {{0, 1, 0, 1}}},
      {"a numeric operator on every field", numbers, {{0, greater, "5", {.every_field = true}}}, {{0, 3, 0, 2}}},
      {"each match of an expression", "v\r\na12b345\r\n", {{0, contains, "\\d+", {.regular_expression = true}}},
       {{0, 1, 1, 2}, {0, 1, 4, 3}}},
      {"= with an expression", "v\r\na12b345\r\n", {{0, equals, "a.*5", {.regular_expression = true}}},
       {{0, 1, 0, 7}}},
      {"an empty match shows nothing", "v\r\nabc\r\n", {{0, contains, "x*", {.regular_expression = true}}},
       Json::array()},
      {"each match without case", "v\r\nxABab\r\n", {{0, contains, "ab", {.ignore_case = true}}},
       {{0, 1, 1, 2}, {0, 1, 3, 2}}},
      {"characters, not bytes", "v\r\n中文ab中ab\r\n", {{0, contains, "ab", {}}},
       {{0, 1, 2, 2}, {0, 1, 5, 2}}},
      {"each condition of a narrowed result, overlaps as one", names,
       {{1, contains, "张", {}}, {1, contains, "张三", {}}, {2, contains, "x", {}}},
       {{0, 2, 0, 2}, {0, 2, 2, 1}, {0, 2, 4, 1}, {0, 3, 0, 1}}},
  };
  // clang-format on
  for (const HighlightCase& c : cases) {
    // The second trace labels the code page 936 run; since the expectations do not change, starts
    // and lengths count characters whatever the file's byte encoding.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(highlights_of(c.content, c.filters), c.matches);
    SCOPED_TRACE("GBK");
    EXPECT_EQ(highlights_of(*utf8_in_ansi(c.content), c.filters), c.matches);
  }
}

}  // namespace
}  // namespace tarnlow::testing
