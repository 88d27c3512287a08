/*
 * Checks header_line_by_rule, which picks a table's header line from the shapes of its lines. The
 * helper header_of hands the rule a line count and a callback that shapes line n from lines[n-1],
 * so the rule numbers lines from 1. The first test checks which line is chosen; the second checks
 * how far the rule reads.
 */
#include "table/header_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tarnlow {
namespace {

using Lines = std::vector<std::string>;

// Appends to a by-value copy, so cases can be built as repeated(...) + Lines{...} without changing
// either operand.
Lines operator+(Lines lines, const Lines& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

Lines repeated(int times, const std::string& line) { return Lines(static_cast<std::size_t>(times), line); }

// The rule over lines held in memory; `furthest` learns the last line it asked for.
RecordNumber header_of(const Lines& lines, std::int64_t* furthest = nullptr) {
  return header_line_by_rule(static_cast<std::int64_t>(lines.size()), [&](RecordNumber line) {
    // Takes the maximum, so the value is the furthest line read whatever order the lines are asked
    // for in.
    if (furthest != nullptr) *furthest = std::max(*furthest, line.value);
    // at() throws on a line number outside 1..size, so a rule that reads past the end fails the
    // test.
    return shape_of(lines.at(static_cast<std::size_t>(line.value - 1)), RecordFormat{}, EncodingCode::utf8);
  });
}

TEST(HeaderLineRule, LineShapes) {
  struct Case {
    const char* name;
    Lines lines;
    std::int64_t header;
  };
  const Case cases[] = {
      {"line 1 of two filled fields stays, whatever follows", {"a,b", "title", "x", "y"}, 1},
      {"key,value lines of a statement keep line 1",
       {"账号,6222", "户名,张三", "序号,日期,金额", "1,2024-01-02,5", "2,2024-01-05,7"},
       1},
      {"one title line", {"2024年销售报表", "地区,季度,销售额", "华东,Q1,100", "华南,Q1,90"}, 2},
      {"title, key:value lines and a dashed rule",
       {"支付宝交易记录明细查询", "账号:[someone@example.com]", "起始日期:[2021-10-01]    终止日期:[2021-11-01]",
        "-----交易记录明细列表-----", "交易号 ,金额 ,", "T1 ,15.00 ,", "T2 ,3.00 ,"},
       5},
      {"one value and trailing commas",
       {"微信支付账单明细,,,", ",,,", "----明细列表----,,,", "时间,类型,金额,备注", "10-31,消费,3.00,/"},
       4},
      {"an empty first line", {"", "a,b", "1,2"}, 2},
      {"a quoted comma leaves one field", {"\"报表,2024\"", "a,b", "1,2"}, 2},
      {"empty fields are not filled", {",,,", "a,,,", "a,b,,", "1,2,,"}, 3},
      {"a header at line 100", repeated(99, "title") + Lines{"a,b", "1,2"}, 100},
      {"a header past line 100", repeated(100, "title") + Lines{"a,b", "1,2"}, 1},
      {"nothing after the candidate", {"title", "a,b"}, 1},
      {"rows wider than the header", {"title", "a,b", "1,2,3", "4,5,6"}, 1},
      {"the first line of two filled fields is the only candidate",
       {"title", "a,b", "note", "c,d,e", "1,2,3", "4,5,6"},
       1},
      {"11 of the next 20 alike", Lines{"title", "a,b"} + repeated(11, "1,2") + repeated(30, "x"), 2},
      {"10 of the next 20 alike is not most", Lines{"title", "a,b"} + repeated(10, "1,2") + repeated(30, "x"), 1},
      {"a short table and its footer", {"title", "a,b", "1,2", "3,4", "5,6", "-----", "共3笔"}, 2},
      {"a short table shorter than its footer", {"title", "a,b", "1,2", "3,4", "-----", "共2笔"}, 1},
      {"a single column", {"name", "x", "y"}, 1},
      {"only preamble lines", {"报表", "日期:2024-01-01", "--------"}, 1},
      {"no lines", {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The answer is a RecordNumber whose value is the 1-based line.
    EXPECT_EQ(header_of(c.lines).value, c.header);
  }
}

TEST(HeaderLineRule, ReadsLineOneAloneWhenItIsAHeaderAndNeverMoreThan120Lines) {
  struct Case {
    const char* name;
    Lines lines;
    std::int64_t furthest;
  };
  const Case cases[] = {
      {"a header on line 1", Lines{"a,b"} + repeated(500, "1,2"), 1},
      {"a header on line 100", repeated(99, "t") + Lines{"a,b"} + repeated(500, "1,2"), 120},
      {"no header at all", repeated(500, "t"), 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::int64_t furthest = 0;
    header_of(c.lines, &furthest);
    EXPECT_EQ(furthest, c.furthest);
  }
}

}  // namespace
}  // namespace tarnlow
