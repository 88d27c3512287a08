#include <gtest/gtest.h>

#include <string>

#include "program_fixture.h"
#include "script_harness.h"

namespace tarnlow::testing {
namespace {

std::string numbered_rows(int rows) {
  std::string text = "id,name\r\n";
  for (int i = 1; i <= rows; ++i) text += std::to_string(i) + ",row" + std::to_string(i) + "\r\n";
  return text;
}

std::vector<std::string> numbers(int first, int last) {
  std::vector<std::string> result;
  for (int k = first; k <= last; ++k) result.push_back(std::to_string(k));
  return result;
}

struct Click {
  const char* button;
  const char* page_box;
  int first_row;  // 0: no rows expected
  int last_row;
};

enum class LoadState { loading, loaded };

// Runs the clicks one after another on a file of `rows` data rows, in the loading
// state (the background load held) or the loaded state, and checks every page.
void walk(int rows, LoadState state, std::initializer_list<Click> clicks) {
  TemporaryFolder folder;
  const auto path = folder.write("pages.csv", numbered_rows(rows));
  Script script;
  if (state == LoadState::loading) {
    script("dialog", path.string())("hold")("toolbar", 0);
  } else {
    script.open(path);
  }
  for (const Click& click : clicks) script("click", click.button)("dump");
  const auto result = script.run();
  ASSERT_EQ(result.dumps.size(), clicks.size());
  std::size_t i = 0;
  for (const Click& click : clicks) {
    SCOPED_TRACE(std::string(click.button) + " #" + std::to_string(i + 1));
    const Json& dump = result.dumps[i++];
    EXPECT_EQ(dump["state"]["is_idle"], state == LoadState::loading ? 0 : 1);
    EXPECT_EQ(dump["controls"]["编辑框_页码"]["text"], click.page_box);
    const std::vector<std::string> expected =
        click.first_row == 0 ? std::vector<std::string>{} : numbers(click.first_row, click.last_row);
    EXPECT_EQ(row_numbers(dump), expected);
    // Row k shows line k + 1 of the file.
    for (const auto& row : table_rows(dump)) EXPECT_EQ(row.at(2), "row" + row.at(0));
  }
}

TEST(PageNavigation, FortyFiveRowsInBothStates) {
  for (LoadState state : {LoadState::loaded, LoadState::loading}) {
    SCOPED_TRACE(state == LoadState::loaded ? "loaded" : "loading");
    walk(45, state,
         {{"按钮_后页", "2", 21, 40},
          {"按钮_后页", "3", 41, 45},
          {"按钮_后页", "3", 41, 45},
          {"按钮_前页", "2", 21, 40},
          {"按钮_首页", "1", 1, 20},
          {"按钮_首页", "1", 1, 20},
          {"按钮_尾页", "3", 41, 45}});
  }
}

TEST(PageNavigation, FullLastPage) {
  walk(40, LoadState::loaded, {{"按钮_尾页", "2", 21, 40}, {"按钮_前页", "1", 1, 20}, {"按钮_前页", "1", 1, 20}});
}

TEST(PageNavigation, SinglePageIsRebuiltOnlyWhileLoading) {
  walk(7, LoadState::loading, {{"按钮_首页", "1", 1, 7}, {"按钮_尾页", "1", 1, 7}, {"按钮_后页", "1", 1, 7}});
  walk(7, LoadState::loaded, {{"按钮_首页", "1", 1, 7}, {"按钮_尾页", "1", 1, 7}, {"按钮_后页", "1", 1, 7}});
}

TEST(PageNavigation, NoDataRowsLeaveTableAndPageBoxAlone) {
  // No file yet: the page box is empty and every button does nothing.
  const auto before_any_file = Script()("click", "按钮_后页")("click", "按钮_尾页")("click", "按钮_首页")(
                                   "click", "按钮_前页")("dump").run().dumps.at(0);
  EXPECT_EQ(before_any_file["controls"]["编辑框_页码"]["text"], "");
  EXPECT_EQ(before_any_file["table"]["row_count"], 0);
  // A header-only file: page box "1", no rows, however often next and last are clicked.
  walk(0, LoadState::loaded,
       {{"按钮_后页", "1", 0, 0}, {"按钮_尾页", "1", 0, 0}, {"按钮_后页", "1", 0, 0}, {"按钮_首页", "1", 0, 0}});
}

TEST(PageNavigation, AfterAFilterOnlyFirstAndLastWork) {
  TemporaryFolder folder;
  const auto path = folder.write("f.csv", numbered_rows(45));
  const auto result = Script()
                          .open(path)("select", "组合框_运算符", 0)("select", "组合框_字段", 1)(
                              "type", "编辑框_值", "row4")("click", "按钮_筛选")("dump")("click", "按钮_后页")(
                              "click", "按钮_前页")("dump")("click", "按钮_首页")("dump")("click", "按钮_筛选")(
                              "click", "按钮_尾页")("dump")
                          .run();
  const std::vector<std::string> filtered{"4", "40", "41", "42", "43", "44", "45"};
  EXPECT_EQ(result.dumps.at(0)["controls"]["编辑框_页码"]["text"], "");
  EXPECT_EQ(row_numbers(result.dumps.at(0)), filtered);
  EXPECT_EQ(row_numbers(result.dumps.at(1)), filtered);
  EXPECT_EQ(result.dumps.at(2)["controls"]["编辑框_页码"]["text"], "1");
  EXPECT_EQ(row_numbers(result.dumps.at(2)), numbers(1, 20));
  EXPECT_EQ(result.dumps.at(3)["controls"]["编辑框_页码"]["text"], "3");
  EXPECT_EQ(row_numbers(result.dumps.at(3)), numbers(41, 45));
}

TEST(PageNavigation, PageCursorCountsTheRowsLeft) {
  TemporaryFolder folder;
  const auto path = folder.write("c.csv", numbered_rows(45));
  const auto result = Script().open(path)("click", "按钮_后页")("dump", "summary")("click", "按钮_尾页")(
                          "click", "按钮_首页")("click", "按钮_尾页")("dump", "summary").run();
  EXPECT_EQ(result.dumps.at(0)["state"]["page_cursor"], 25);
  EXPECT_EQ(result.dumps.at(1)["state"]["page_cursor"], 5);
}

class NestedPageClick : public ProgramFixture {};

// A click that arrives while a page is being built (the page dispatches events once
// a row) must leave exactly one page in the table, in agreement with the page box.
TEST_F(NestedPageClick, LeavesExactlyOnePage) {
  TemporaryFolder folder;
  window_.queue_dialog_answer(folder.write("nested.csv", numbered_rows(45)).string());
  window_.click_toolbar_button(0);
  ASSERT_TRUE(window_.wait_for_threads(std::chrono::seconds(30)));

  window_.call_later(0, [this] { window_.click(Control::按钮_尾页); });
  detail::next_dispatch_ms = 0;  // the next check dispatches, inside the page being built
  window_.click(Control::按钮_后页);

  const TableStore& table = table_store();
  EXPECT_EQ(window_.control(Control::编辑框_页码).text, "3");
  ASSERT_EQ(table.row_count(), 5);
  for (std::int64_t row = 0; row < table.row_count(); ++row) EXPECT_EQ(table.cell(row, 0), std::to_string(41 + row));
}

}  // namespace
}  // namespace tarnlow::testing
