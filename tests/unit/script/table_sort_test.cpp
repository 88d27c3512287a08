#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_harness.h"
#include "shared/numbered_rows.h"

namespace tarnlow::testing {
namespace {

// Eight rows in UTF-8 whose columns hold each kind a sort meets: whole numbers,
// amounts as bills write them (with an empty one), names in Hanzi and Latin,
// numbers mixed with text, and a column mostly empty. ８ is the full-width 8
// (EF BC 98), equal to ¥8; 1,200.50 and 1200.5 are equal too.
const std::string kKinds =
    "编号,金额,姓名,混合,备注\r\n"
    "1,\"1,200.50\",张三,10,\r\n"
    "2,-3,李四,9,x\r\n"
    "3,(12.30),王五,abc,\r\n"
    "4,¥8,赵六,10,y\r\n"
    "5,,阿强,,\r\n"
    "6,\xef\xbc\x98,张三,Abc,x\r\n"
    "7,1200.5,bob,b10,\r\n"
    "8,0.5元,Bob,B,\r\n";

using Rows = std::vector<std::string>;

// The row numbers first down to last.
Rows downwards(int first, int last) {
  Rows rows;
  for (int k = first; k >= last; --k) rows.push_back(std::to_string(k));
  return rows;
}

Json sort_of(int column, const char* order) { return {{"column", column}, {"order", order}}; }

TEST(TableSort, EachKindOfColumnSortsUpThenDownThenBackToFileOrder) {
  struct Case {
    const char* name;
    int column;
    Rows ascending;
    Rows descending;
  };
  const Rows file_order = numbers(1, 8);
  const Case cases[] = {
      {"whole numbers", 1, file_order, {"8", "7", "6", "5", "4", "3", "2", "1"}},
      // -12.30 < -3 < 0.5 < 8 = ８ < 1,200.50 = 1200.5; the empty amount last.
      {"amounts", 2, {"3", "2", "8", "4", "6", "1", "7", "5"}, {"1", "7", "4", "6", "8", "2", "3", "5"}},
      // Hanzi by pinyin (a, li, wang, zhang, zhao), then Latin, lower case first: the
      // zh collation puts Han script first.
      {"names by pinyin", 3, {"5", "2", "3", "1", "6", "4", "7", "8"}, {"8", "7", "4", "1", "6", "3", "2", "5"}},
      // abc is no number, so 10 and 9 compare as text.
      {"numbers among text", 4, {"1", "4", "2", "3", "6", "8", "7", "5"}, {"7", "8", "6", "3", "2", "1", "4", "5"}},
      {"mostly empty", 5, {"2", "6", "4", "1", "3", "5", "7", "8"}, {"4", "2", "6", "1", "3", "5", "7", "8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    const auto result = Script()
                            .open(folder.write("kinds.csv", kKinds))("header", c.column)("wait")("dump")(
                                "header", c.column)("wait")("dump")("header", c.column)("dump")
                            .run();
    ASSERT_EQ(result.dumps.size(), 3u) << result.errors;
    EXPECT_EQ(row_numbers(result.dumps[0]), c.ascending);
    EXPECT_EQ(result.dumps[0]["sort"], sort_of(c.column, "ascending"));
    EXPECT_EQ(row_numbers(result.dumps[1]), c.descending);
    EXPECT_EQ(result.dumps[1]["sort"], sort_of(c.column, "descending"));
    EXPECT_EQ(row_numbers(result.dumps[2]), file_order);
    EXPECT_TRUE(result.dumps[2]["sort"].is_null());
    for (const Json& dump : result.dumps) {
      EXPECT_TRUE(seven_buttons_enabled(dump));
      EXPECT_TRUE(message_texts(dump).empty());
      // Every row still shows its own line: [ID] k with 编号 k.
      for (const auto& row : table_rows(dump)) EXPECT_EQ(row.at(0), row.at(1));
    }
  }
}

TEST(TableSort, TheIdColumnAndAFileNotYetLoadedDoNotSort) {
  TemporaryFolder folder;
  const auto path = folder.write("kinds.csv", kKinds);
  const auto result =
      Script()
          .open(path)("header", 0)("dump")("dialog", path.string())("hold")("toolbar", 0)("header", 2)("dump")
          .run();
  ASSERT_EQ(result.dumps.size(), 2u) << result.errors;
  for (const Json& dump : result.dumps) {
    EXPECT_TRUE(dump["sort"].is_null());
    EXPECT_EQ(row_numbers(dump), numbers(1, 8));
  }
  EXPECT_EQ(result.dumps[1]["state"]["is_idle"], 0);
}

// The same names in code page 936: 张三 D5C5 C8FD, 李四 C0EE CBC4, 王五 CDF5 CEE5,
// 赵六 D5D4 C1F9, 阿强 B0A2 C7BF, under the header 姓名 D0D5 C3FB.
TEST(TableSort, AGbkColumnSortsByPinyin) {
  TemporaryFolder folder;
  const std::string gbk =
      "\xd0\xd5\xc3\xfb\r\n"
      "\xd5\xc5\xc8\xfd\r\n"
      "\xc0\xee\xcb\xc4\r\n"
      "\xcd\xf5\xce\xe5\r\n"
      "\xd5\xd4\xc1\xf9\r\n"
      "\xb0\xa2\xc7\xbf\r\n";
  const auto result = Script().open(folder.write("names.csv", gbk))("header", 1)("wait")("dump").run();
  ASSERT_EQ(result.dumps.size(), 1u) << result.errors;
  EXPECT_EQ(table_rows(result.dumps[0]),
            (std::vector<Rows>{{"5", "阿强"}, {"2", "李四"}, {"3", "王五"}, {"1", "张三"}, {"4", "赵六"}}));
}

TEST(TableSort, PagesAndTheExportFollowTheOrder) {
  TemporaryFolder program;
  TemporaryFolder data;
  // 45 rows "k,rowk": the names sort as text, row10 before row2.
  const auto result = Script()
                          .open(data.write("pages.csv", numbered_rows(45)))("header", 1)("wait")(
                              "header", 1)("wait")("dump")("click", "按钮_后页")("dump")("click", "按钮_尾页")("dump")(
                              "clock", "2024-03-05T14:07:09")("click", "按钮_导出")("wait")("header", 2)("wait")("dump")
                          .run(program.path());
  ASSERT_EQ(result.dumps.size(), 4u) << result.errors;
  EXPECT_EQ(row_numbers(result.dumps[0]), downwards(45, 26));
  EXPECT_EQ(result.dumps[0]["controls"]["编辑框_页码"]["text"], "1");
  EXPECT_EQ(row_numbers(result.dumps[1]), downwards(25, 6));
  EXPECT_EQ(result.dumps[2]["controls"]["编辑框_页码"]["text"], "3");
  EXPECT_EQ(row_numbers(result.dumps[2]), downwards(5, 1));
  // The page label counts the same rows in any order.
  EXPECT_EQ(result.dumps[2]["controls"]["标签_总页数"]["text"], result.dumps[0]["controls"]["标签_总页数"]["text"]);
  EXPECT_EQ(read_bytes(program.path() / "2024年3月5日14时7分9秒 export.csv"),
            "[ID],id,name\r\n5,5,row5\r\n4,4,row4\r\n3,3,row3\r\n2,2,row2\r\n1,1,row1\r\n");
  // By name as text: row1, row10 … row19, row2, row20 …
  const Rows by_name = {"1",  "10", "11", "12", "13", "14", "15", "16", "17", "18",
                        "19", "2",  "20", "21", "22", "23", "24", "25", "26", "27"};
  EXPECT_EQ(row_numbers(result.dumps[3]), by_name);
}

// Filters 45 numbered rows on name containing "1": rows 1, 10 to 19, 21, 31 and 41.
Script& filter_names_with_one(Script& script) {
  return script("select", "组合框_字段", 1)("type", "编辑框_值", "1")("click", "按钮_筛选")("wait");
}

TEST(TableSort, AFilterKeepsTheSortAndASortOrdersTheFiltersResult) {
  const Rows found = {"1", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19", "21", "31", "41"};
  const Rows found_downwards(found.rbegin(), found.rend());
  TemporaryFolder folder;
  const auto path = folder.write("pages.csv", numbered_rows(45));
  {
    SCOPED_TRACE("a sort, then a filter");
    Script script;
    script.open(path)("header", 1)("wait")("header", 1)("wait");
    filter_names_with_one(script)("dump")("click", "按钮_首页")("dump");
    const auto result = script.run();
    ASSERT_EQ(result.dumps.size(), 2u) << result.errors;
    EXPECT_EQ(row_numbers(result.dumps[0]), found_downwards);
    EXPECT_EQ(result.dumps[0]["sort"], sort_of(1, "descending"));
    EXPECT_EQ(message_texts(result.dumps[0]), Rows{"筛选结束,共找到 14 个结果"});
    // Back to the pages of the whole document, still in the order it was sorted in.
    EXPECT_EQ(row_numbers(result.dumps[1]), downwards(45, 26));
    EXPECT_EQ(result.dumps[1]["sort"], sort_of(1, "descending"));
  }
  {
    SCOPED_TRACE("a filter, then a sort");
    Script script;
    script.open(path);
    filter_names_with_one(script)("dump")("header", 1)("wait")("header", 1)("wait")("dump")("header", 1)("dump")(
        "header", 1)("wait")("click", "按钮_尾页")("dump");
    const auto result = script.run();
    ASSERT_EQ(result.dumps.size(), 4u) << result.errors;
    EXPECT_EQ(row_numbers(result.dumps[0]), found);
    EXPECT_EQ(row_numbers(result.dumps[1]), found_downwards);
    EXPECT_EQ(result.dumps[1]["sort"], sort_of(1, "descending"));
    EXPECT_EQ(result.dumps[1]["controls"]["编辑框_页码"]["text"], "");
    EXPECT_EQ(row_numbers(result.dumps[2]), found);
    EXPECT_TRUE(result.dumps[2]["sort"].is_null());
    // The result was sorted on its own: the whole document's pages are in file order.
    EXPECT_EQ(row_numbers(result.dumps[3]), numbers(41, 45));
    EXPECT_TRUE(result.dumps[3]["sort"].is_null());
  }
}

TEST(TableSort, WhileASortRunsTheButtonsWaitAndAnotherHeaderTakesItsPlace) {
  TemporaryFolder folder;
  const auto result = Script()
                          .open(folder.write("pages.csv", numbered_rows(200'000)))("hold")(
                              "header", 1)("dump")("release")("header", 2)("header", 2)("wait")("dump")
                          .run();
  ASSERT_EQ(result.dumps.size(), 2u) << result.errors;
  const Json& running = result.dumps[0];
  EXPECT_FALSE(seven_buttons_enabled(running));
  EXPECT_EQ(running["status"][0], "正在排序，请稍候...");
  EXPECT_TRUE(running["sort"].is_null());
  // Header 2 twice: the ascending sort of header 1 stopped, then the ascending sort
  // of header 2 for the descending one.
  const Json& sorted = result.dumps[1];
  EXPECT_TRUE(seven_buttons_enabled(sorted));
  EXPECT_EQ(sorted["sort"], sort_of(2, "descending"));
  EXPECT_TRUE(message_texts(sorted).empty());
  // As text: row99999, row99998, …, row9999, row99989, …
  std::vector<std::string> names;
  for (int k = 1; k <= 200'000; ++k) names.push_back("row" + std::to_string(k));
  std::sort(names.rbegin(), names.rend());
  Rows first_page;
  for (std::size_t i = 0; i < 20; ++i) first_page.push_back(names[i].substr(3));
  EXPECT_EQ(row_numbers(sorted), first_page);
  EXPECT_EQ(sorted["status"][0].get<std::string>().rfind("排序完毕,共耗时 ", 0), 0u);
}

TEST(TableSort, ClosingTheWindowStopsASort) {
  struct Case {
    const char* name;
    bool held;
  };
  const Case cases[] = {{"a sort held before it starts", true}, {"a sort under way", false}};
  TemporaryFolder folder;
  const auto path = folder.write("pages.csv", numbered_rows(300'000));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script script;
    script.open(path);
    if (c.held) script("hold");
    script("header", 2)("close");
    const auto result = script.run();
    EXPECT_EQ(result.status, ScriptStatus::ok) << result.errors;
  }
}

}  // namespace
}  // namespace tarnlow::testing
