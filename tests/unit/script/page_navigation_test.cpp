#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_fixture.h"
#include "script_harness.h"
#include "shared/numbered_rows.h"
#include "ui/window_operations.h"

namespace tarnlow::testing {
namespace {

struct Click {
  const char* button;
  const char* page_box;
  int first_row;  // 0: no rows expected
  int last_row;
};

enum class LoadState { loading, loaded };

struct Walk {
  const char* name;
  int rows;  // data rows of the file
  LoadState state;
  std::vector<Click> clicks;
};

// Runs the walk's clicks one after another on a file of its data rows, in the
// loading state (the background load held) or the loaded state, and checks every
// page.
void expect_walk(const Walk& walk) {
  TemporaryFolder folder;
  const auto path = folder.write("pages.csv", numbered_rows(walk.rows));
  Script script;
  if (walk.state == LoadState::loading) {
    script("dialog", path.string())("hold")("toolbar", 0);
  } else {
    script.open(path);
  }
  for (const Click& click : walk.clicks) script("click", click.button)("dump");
  const auto result = script.run();
  ASSERT_EQ(result.dumps.size(), walk.clicks.size());
  for (std::size_t i = 0; i < walk.clicks.size(); ++i) {
    const Click& click = walk.clicks[i];
    SCOPED_TRACE(std::string(click.button) + " #" + std::to_string(i + 1));
    const Json& dump = result.dumps[i];
    EXPECT_EQ(dump["state"]["is_idle"], walk.state == LoadState::loading ? 0 : 1);
    EXPECT_EQ(dump["controls"]["编辑框_页码"]["text"], click.page_box);
    const std::vector<std::string> expected =
        click.first_row == 0 ? std::vector<std::string>{} : numbers(click.first_row, click.last_row);
    EXPECT_EQ(row_numbers(dump), expected);
    // Row k shows line k + 1 of the file.
    for (const auto& row : table_rows(dump)) EXPECT_EQ(row.at(2), "row" + row.at(0));
  }
}

TEST(PageNavigation, WalksThroughThePages) {
  const std::vector<Click> forty_five_rows = {
      {"按钮_后页", "2", 21, 40}, {"按钮_后页", "3", 41, 45}, {"按钮_后页", "3", 41, 45}, {"按钮_前页", "2", 21, 40},
      {"按钮_首页", "1", 1, 20},  {"按钮_首页", "1", 1, 20},  {"按钮_尾页", "3", 41, 45}};
  const std::vector<Click> one_page = {{"按钮_首页", "1", 1, 7}, {"按钮_尾页", "1", 1, 7}, {"按钮_后页", "1", 1, 7}};
  const Walk walks[] = {
      {"45 rows, loaded", 45, LoadState::loaded, forty_five_rows},
      {"45 rows, loading", 45, LoadState::loading, forty_five_rows},
      {"40 rows: the last page is full",
       40,
       LoadState::loaded,
       {{"按钮_尾页", "2", 21, 40}, {"按钮_前页", "1", 1, 20}, {"按钮_前页", "1", 1, 20}}},
      {"7 rows, loaded", 7, LoadState::loaded, one_page},
      {"7 rows, loading", 7, LoadState::loading, one_page},
      // Page box "1" and no rows, however often next and last are clicked.
      {"a header-only file",
       0,
       LoadState::loaded,
       {{"按钮_后页", "1", 0, 0}, {"按钮_尾页", "1", 0, 0}, {"按钮_后页", "1", 0, 0}, {"按钮_首页", "1", 0, 0}}},
  };
  for (const Walk& walk : walks) {
    SCOPED_TRACE(walk.name);
    expect_walk(walk);
  }
}

TEST(PageNavigation, ButtonsDoNothingBeforeAnyFile) {
  const auto dump =
      Script()("click", "按钮_后页")("click", "按钮_尾页")("click", "按钮_首页")("click", "按钮_前页")("dump")
          .run()
          .dumps.at(0);
  EXPECT_EQ(dump["controls"]["编辑框_页码"]["text"], "");
  EXPECT_EQ(dump["table"]["row_count"], 0);
}

TEST(PageNavigation, AfterAFilterOnlyFirstAndLastWork) {
  TemporaryFolder folder;
  const auto path = folder.write("f.csv", numbered_rows(45));
  const auto result =
      Script()
          .open(path)("select", "组合框_运算符", 0)("select", "组合框_字段", 1)("type", "编辑框_值", "row4")(
              "click", "按钮_筛选")("dump")("click", "按钮_后页")("click", "按钮_前页")("dump")(
              "click", "按钮_首页")("dump")("click", "按钮_筛选")("click", "按钮_尾页")("dump")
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
  const auto result = Script()
                          .open(path)("click", "按钮_后页")("dump", "summary")("click", "按钮_尾页")(
                              "click", "按钮_首页")("click", "按钮_尾页")("dump", "summary")
                          .run();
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

class FirstPageClick : public ProgramFixture {};

// Page 1 of a one-page file is on view in both states. The test empties the table
// behind the program's back: a click on the first-page button that rebuilds the
// page brings the rows back, one that does nothing leaves the table empty.
TEST_F(FirstPageClick, RebuildsThePageOnViewOnlyWhileTheFileLoads) {
  struct Case {
    const char* name;
    LoadState state;
    std::vector<std::string> rows_after_first;
  };
  const Case cases[] = {
      {"loaded: nothing happens", LoadState::loaded, {}},
      {"loading: page 1 is read again", LoadState::loading, numbers(1, 7)},
  };
  TemporaryFolder folder;
  const auto path = folder.write("one page.csv", numbered_rows(7));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.state == LoadState::loading) window_.hold_next_thread();
    window_.queue_dialog_answer(path.string());
    window_.click_toolbar_button(0);
    if (c.state == LoadState::loaded) {
      ASSERT_TRUE(window_.wait_for_threads(std::chrono::seconds(30)));
    }
    ASSERT_EQ(document().is_idle, c.state == LoadState::loaded ? 1 : 0);
    ASSERT_EQ(table_store().row_count(), 7);

    list_clear_rows();
    window_.click(Control::按钮_首页);
    std::vector<std::string> shown;
    for (std::int64_t row = 0; row < table_store().row_count(); ++row) shown.emplace_back(table_store().cell(row, 0));
    EXPECT_EQ(shown, c.rows_after_first);
    EXPECT_EQ(window_.control(Control::编辑框_页码).text, "1");

    if (c.state == LoadState::loading) window_.release_held_thread();
    ASSERT_TRUE(window_.wait_for_threads(std::chrono::seconds(30)));
  }
}

}  // namespace
}  // namespace tarnlow::testing
