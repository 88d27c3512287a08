#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_harness.h"

namespace tarnlow::testing {
namespace {

// The dump's column_statistics after "列统计" on column 1 of a one-column file.
Json statistics_of(const std::string& content) {
  TemporaryFolder folder;
  const auto result = Script().open(folder.write("column.csv", content))("column_statistics", 1)("wait")("dump").run();
  EXPECT_EQ(result.dumps.size(), 1u) << result.errors;
  return result.dumps.empty() ? Json() : result.dumps[0]["column_statistics"];
}

// The most frequent values as the dump lists them: [[VALUE, COUNT], ...].
Json top(std::initializer_list<std::pair<const char*, int>> values) {
  Json list = Json::array();
  for (const auto& [value, count] : values) list.push_back(Json::array({value, count}));
  return list;
}

std::string column_of(const std::string& header, const std::vector<std::string>& values) {
  std::string content = header + "\r\n";
  for (const std::string& value : values) content += value + "\r\n";
  return content;
}

// The figures as the dump gives them; nullptr where no value reads as a number.
struct Figures {
  int rows;
  int empty;
  int distinct;
  int numbers;
  Json sum;
  Json mean;
  Json min;
  Json max;
  const char* shortest;
  const char* longest;
  Json top;

  Json dump(int column) const {
    return {{"column", column},   {"rows", rows},         {"empty", empty},     {"distinct", distinct},
            {"numbers", numbers}, {"sum", sum},           {"mean", mean},       {"min", min},
            {"max", max},         {"shortest", shortest}, {"longest", longest}, {"top", top}};
  }
};

TEST(ColumnStatistics, FiguresOfAColumnOnATableOfCases) {
  struct Case {
    const char* name;
    std::string content;
    Figures expected;
  };
  std::vector<std::string> ties = {"s1", "y", "x", "y", "x", "y", "x"};
  for (int i = 2; i <= 10; ++i) ties.push_back("s" + std::to_string(i));
  // clang-format off
  const Case cases[] = {
      // GBK bytes, as code page 936 makes them: 金额 BDF0 B6EE; ￥ A3A4; ３５元 A3B3 A3B5 D4AA;
      // －５ A3AD A3B5; the ideographic space A1A1. The sum is 1234.50 + 8 + 2 + 35 - 12.30 - 5 + 7 + 1.
      {"every form bills write numbers in, GBK",
       "\xbd\xf0\xb6\xee\r\n\"1,234.50\"\r\n\xa3\xa4" "8\r\n$2\r\n\xa3\xb3\xa3\xb5\xd4\xaa\r\n(12.30)\r\n"
       "\xa3\xad\xa3\xb5\r\n\xa1\xa1" "7\xa1\xa1\r\n+1\r\n\r\nabc\r\n",
       {10, 1, 9, 8, "1270.20", "158.7750", "-12.30", "1234.50", "￥8", "1,234.50",
        top({{"1,234.50", 1}, {"￥8", 1}, {"$2", 1}, {"３５元", 1}, {"(12.30)", 1}, {"－５", 1}, {"　7　", 1},
             {"+1", 1}, {"abc", 1}})}},
      {"no numbers", column_of("姓名", {"张三", "李四", "张三", "", "  ", "Bob"}),
       {6, 2, 3, 0, nullptr, nullptr, nullptr, nullptr, "张三", "Bob", top({{"张三", 2}, {"李四", 1}, {"Bob", 1}})}},
      {"only empty values", column_of("v", {"", " "}),
       {2, 2, 0, 0, nullptr, nullptr, nullptr, nullptr, "", "", Json::array()}},
      // y and x occur three times each, y first; of the ten values that occur
      // once, the first eight met fill the ten places.
      {"ties in order of first appearance", column_of("v", ties),
       {16, 0, 12, 0, nullptr, nullptr, nullptr, nullptr, "y", "s10",
        top({{"y", 3}, {"x", 3}, {"s1", 1}, {"s2", 1}, {"s3", 1}, {"s4", 1}, {"s5", 1}, {"s6", 1}, {"s7", 1},
             {"s8", 1}})}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(statistics_of(c.content), c.expected.dump(1));
  }
}

TEST(ColumnStatistics, ManySmallAmountsAddUpExactly) {
  // 0.1 and 0.2 in binary floating point add up to 0.30000000000000004.
  std::vector<std::string> amounts;
  for (int i = 0; i < 30'000; ++i) amounts.push_back(i % 2 == 0 ? "0.1" : "0.2");
  const Json statistics = statistics_of(column_of("金额", amounts));
  EXPECT_EQ(statistics["sum"], "4500.0");
  EXPECT_EQ(statistics["mean"], "0.150");
  EXPECT_EQ(statistics["distinct"], 2);
  EXPECT_EQ(statistics["top"], top({{"0.1", 15'000}, {"0.2", 15'000}}));
}

TEST(ColumnStatistics, CountsManyRowsOnBothThreadsInFileOrder) {
  // 120,000 rows, counted on two threads in several parts: t0 to t11 take every
  // fourth row from the first, 2,500 each; "late" every fourth row of the second
  // half, 15,000; every other row a value of its own.
  std::vector<std::string> values;
  for (int row = 0; row < 120'000; ++row) {
    if (row % 4 == 0) {
      values.push_back("t" + std::to_string(row / 4 % 12));
    } else if (row % 4 == 1 && row >= 60'000) {
      values.push_back("late");
    } else {
      values.push_back("u" + std::to_string(row));
    }
  }
  const Json statistics = statistics_of(column_of("v", values));
  const Figures expected{120'000,
                         0,
                         75'013,
                         0,
                         nullptr,
                         nullptr,
                         nullptr,
                         nullptr,
                         "t0",
                         "u100002",
                         top({{"late", 15'000},
                              {"t0", 2'500},
                              {"t1", 2'500},
                              {"t2", 2'500},
                              {"t3", 2'500},
                              {"t4", 2'500},
                              {"t5", 2'500},
                              {"t6", 2'500},
                              {"t7", 2'500},
                              {"t8", 2'500}})};
  EXPECT_EQ(statistics, expected.dump(1));
}

TEST(ColumnStatistics, CountsTheRowsOnViewAndWaitsLikeAFilter) {
  TemporaryFolder folder;
  // Region and amount; the filter keeps the rows of 华东.
  const std::string content = "地区,金额\r\n华东,10.5\r\n华南,3\r\n华东,-0.25\r\n华北,100\r\n华东,\r\n";
  const auto result = Script()
                          .open(folder.write("regions.csv", content))("dump", "summary")("select", "组合框_字段", 0)(
                              "type", "编辑框_值", "华东")("select", "组合框_运算符", 1)("click", "按钮_筛选")("hold")(
                              "column_statistics", 2)("dump", "summary")("release")("wait")("dump")
                          .run();
  ASSERT_EQ(result.dumps.size(), 3u) << result.errors;
  EXPECT_TRUE(result.dumps[0]["column_statistics"].is_null());
  const Json& running = result.dumps[1];
  EXPECT_FALSE(seven_buttons_enabled(running));
  EXPECT_EQ(running["status"][0], "正在统计，请稍候...");
  const Json& done = result.dumps[2];
  EXPECT_TRUE(seven_buttons_enabled(done));
  EXPECT_EQ(done["status"][0].get<std::string>().rfind("统计完毕,共耗时 ", 0), 0u);
  const Figures expected{
      3, 1, 2, 2, "10.25", "5.1250", "-0.25", "10.50", "10.5", "-0.25", top({{"10.5", 1}, {"-0.25", 1}})};
  EXPECT_EQ(done["column_statistics"], expected.dump(2));
  // The table is as the filter left it.
  EXPECT_EQ(row_numbers(done), (std::vector<std::string>{"1", "3", "5"}));
}

}  // namespace
}  // namespace tarnlow::testing
