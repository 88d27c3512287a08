#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_harness.h"

namespace tarnlow::testing {
namespace {

// Four rows: 编号, an amount as bills write it (one empty), a name.
const std::string kAmounts =
    "编号,金额,姓名\r\n"
    "1,\"1,200.50\",张三\r\n"
    "2,-3,李四\r\n"
    "3,(12.30),王五\r\n"
    "4,,赵六\r\n";

TEST(SelectionTotals, CountSumAndMeanOfTheSelectedNumbers) {
  struct Case {
    const char* name;
    std::vector<int> corners;  // row, column, row, column
    std::string totals;        // empty: the status bar shows what it showed before
  };
  const Case cases[] = {
      {"a column of amounts", {0, 2, 3, 2}, "计数：3  求和：1185.20  平均：395.0667"},
      {"corners given the other way round", {3, 2, 0, 2}, "计数：3  求和：1185.20  平均：395.0667"},
      // [ID] and 编号 are numbers too: 1 + 2 + 1 + 2 + 1200.50 - 3.
      {"a rectangle", {0, 0, 1, 2}, "计数：6  求和：1203.50  平均：200.5833"},
      {"one number among names", {0, 2, 0, 3}, "计数：1  求和：1200.50  平均：1200.5000"},
      {"names only", {0, 3, 3, 3}, ""},
      {"one cell", {1, 2, 1, 2}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    const auto result =
        Script()
            .open(folder.write("amounts.csv", kAmounts))("dump", "summary")(
                "select_cells", c.corners[0], c.corners[1], c.corners[2], c.corners[3])("dump", "summary")
            .run();
    ASSERT_EQ(result.dumps.size(), 2u) << result.errors;
    const Json& before = result.dumps[0]["status"][0];
    EXPECT_EQ(result.dumps[1]["status"][0], c.totals.empty() ? before : Json(c.totals));
  }
}

TEST(SelectionTotals, GoWithTheSelectionAndGiveBackTheStatus) {
  TemporaryFolder folder;
  const auto result =
      Script()
          .open(folder.write("amounts.csv", kAmounts))("dump", "summary")("select_cells", 0, 2, 3, 2)(
              "select_cells", 0, 3, 3, 3)("dump", "summary")("select_cells", 0, 2, 3, 2)("header", 2)("wait")(
              "dump", "summary")("select_cells", 0, 0, 3, 0)("key", "编辑框_页码", "Return")("dump", "summary")
          .run();
  ASSERT_EQ(result.dumps.size(), 4u) << result.errors;
  const Json loaded = result.dumps[0]["status"][0];
  // Names only: the totals go and the load's report comes back.
  EXPECT_EQ(result.dumps[1]["status"][0], loaded);
  // A sort writes its own report over the totals; the selection it clears leaves that.
  EXPECT_EQ(result.dumps[2]["status"][0].get<std::string>().rfind("排序完毕", 0), 0u);
  // The page Enter shows again clears the selection, and the sort's report comes back.
  EXPECT_EQ(result.dumps[3]["status"][0], result.dumps[2]["status"][0]);
}

TEST(SelectionTotals, TheScriptNamesOnlyCellsOnView) {
  TemporaryFolder folder;
  const auto result = Script().open(folder.write("amounts.csv", kAmounts))("select_cells", 0, 0, 4, 0).run();
  EXPECT_EQ(result.status, ScriptStatus::malformed);
  EXPECT_NE(result.errors.find("no such cell"), std::string::npos);
}

}  // namespace
}  // namespace tarnlow::testing
