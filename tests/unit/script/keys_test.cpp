// The keys the program acts on: Enter in the page box and in the value box, the
// page keys and Ctrl+O, each doing what its button does, and nothing while that
// button is disabled.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_harness.h"
#include "shared/numbered_rows.h"

namespace tarnlow::testing {
namespace {

class Keys : public ::testing::Test {
 protected:
  // Declared before file_ because file_'s initializer calls folder_.write, and members initialize
  // in declaration order.
  TemporaryFolder folder_;
  // 45 data rows: pages 1 and 2 full, page 3 holds rows 41 to 45.
  std::filesystem::path file_ = folder_.write("pages.csv", numbered_rows(45));
};

// Each case first clicks 按钮_后页, so it starts on page 2. Numbers out of range are clamped: "4" and
// the 23-digit number reach page 3, while "0", "-7" and the negative giant reach page 1. Text that
// is not a whole number, including empty input and a lone sign, keeps page 2 and puts "2" back in
// the box.
TEST_F(Keys, EnterInThePageBoxGoesToTheTypedPage) {
  // typed is what goes into the box; page_box and the row range are what must show after Enter.
  struct Case {
    const char* typed;
    const char* page_box;
    int first_row;
    int last_row;
  };
  // From page 2 on view.
  const Case cases[] = {
      {"3", "3", 41, 45},
      {" 1 ", "1", 1, 20},
      {"+3", "3", 41, 45},
      {"4", "3", 41, 45},
      {"99999999999999999999999", "3", 41, 45},
      {"0", "1", 1, 20},
      {"-7", "1", 1, 20},
      {"-99999999999999999999999", "1", 1, 20},
      {"abc", "2", 21, 40},
      {"2.5", "2", 21, 40},
      {"1 2", "2", 21, 40},
      {"", "2", 21, 40},
      {"-", "2", 21, 40},
  };
  // Each case runs its own script from a fresh open, so no case inherits another's page.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
    const auto result =
        Script()
            .open(file_)("click", "按钮_后页")("type", "编辑框_页码", c.typed)("key", "编辑框_页码", "Return")("dump")
            .run();
    // Stops this case if the script failed, since dumps.at(0) would then be missing.
    ASSERT_EQ(result.status, ScriptStatus::ok) << result.errors;
    const Json& dump = result.dumps.at(0);
    EXPECT_EQ(dump["controls"]["编辑框_页码"]["text"], c.page_box);
    EXPECT_EQ(row_numbers(dump), numbers(c.first_row, c.last_row));
    // Even rejected input raises no message.
    EXPECT_EQ(message_texts(dump), std::vector<std::string>{});
  }
}

// Typing and Enter come first with no file open. The next dump is taken while the held load runs,
// and a page is then chosen during that load.
TEST_F(Keys, ThePageBoxTakesInputOnceAFileIsOnViewAndWhileItLoads) {
  const auto result =
      Script()("type", "编辑框_页码", "2")("key", "编辑框_页码", "Return")("dump", "summary")(
          "dialog", file_.string())("hold")("toolbar", 0)("dump", "summary")("type", "编辑框_页码", "3")(
          "key", "编辑框_页码", "Return")("dump")("release")("wait")("dump", "summary")
          .run();
  // Before any file the box is disabled: the typed "2" is not kept and the table has no rows.
  const Json& before_any_file = result.dumps.at(0);
  EXPECT_FALSE(before_any_file["controls"]["编辑框_页码"]["enabled"].get<bool>());
  EXPECT_EQ(before_any_file["controls"]["编辑框_页码"]["text"], "");
  EXPECT_EQ(before_any_file["table"]["row_count"], 0);
  EXPECT_TRUE(result.dumps.at(1)["controls"]["编辑框_页码"]["enabled"].get<bool>());
  // While the background load runs, the page comes from the file being loaded.
  const Json& loading = result.dumps.at(2);
  EXPECT_EQ(loading["state"]["is_idle"], 0);
  EXPECT_EQ(loading["controls"]["编辑框_页码"]["text"], "3");
  EXPECT_EQ(row_numbers(loading), numbers(41, 45));
  // After release and wait the box stays enabled.
  EXPECT_TRUE(result.dumps.at(3)["controls"]["编辑框_页码"]["enabled"].get<bool>());
}

// Typing "3" without Enter and then clicking 按钮_后页 moves from page 1 to 2, not from 3 to 4. Each
// click writes the page on view back into the box, so "x" is replaced: 按钮_尾页 reaches 3 and 按钮_前页
// returns to 2.
TEST_F(Keys, ThePageButtonsGoByThePageOnViewNotByUnconfirmedTyping) {
  const auto result = Script()
                          .open(file_)("type", "编辑框_页码", "3")("click", "按钮_后页")("dump")(
                              "type", "编辑框_页码", "x")("click", "按钮_尾页")("click", "按钮_前页")("dump")
                          .run();
  EXPECT_EQ(result.dumps.at(0)["controls"]["编辑框_页码"]["text"], "2");
  EXPECT_EQ(row_numbers(result.dumps.at(0)), numbers(21, 40));
  EXPECT_EQ(result.dumps.at(1)["controls"]["编辑框_页码"]["text"], "2");
  EXPECT_EQ(row_numbers(result.dumps.at(1)), numbers(21, 40));
}

// The filter on field 1 for "row4" leaves seven rows. Junk plus Enter keeps them and empties the
// box, while "2" plus Enter leaves the filter and shows page 2 of the whole file.
TEST_F(Keys, AfterAFilterEnterInThePageBoxShowsAPageAgain) {
  const auto result = Script()
                          .open(file_)("select", "组合框_字段", 1)("type", "编辑框_值", "row4")("click", "按钮_筛选")(
                              "type", "编辑框_页码", "junk")("key", "编辑框_页码", "Return")("dump")(
                              "type", "编辑框_页码", "2")("key", "编辑框_页码", "Return")("dump")
                          .run();
  const Json& garbage = result.dumps.at(0);
  EXPECT_EQ(garbage["controls"]["编辑框_页码"]["text"], "");
  EXPECT_EQ(row_numbers(garbage), (std::vector<std::string>{"4", "40", "41", "42", "43", "44", "45"}));
  EXPECT_EQ(result.dumps.at(1)["controls"]["编辑框_页码"]["text"], "2");
  EXPECT_EQ(row_numbers(result.dumps.at(1)), numbers(21, 40));
}

TEST_F(Keys, EnterInTheValueBoxRunsTheFilterOnlyWhenItsButtonIsEnabled) {
  const std::string found = "筛选结束,共找到 7 个结果";
  const auto result =
      Script()("dialog", file_.string())("hold")("toolbar", 0)("type", "编辑框_值", "row4")(
          "key", "编辑框_值", "Return")("dump", "summary")("release")("wait")("select", "组合框_字段", 1)(
          "key", "编辑框_分隔符", "Return")("dump", "summary")("key", "编辑框_值", "Return")("dump")
          .run();
  // While the file loads the filter button is disabled.
  EXPECT_EQ(message_texts(result.dumps.at(0)), std::vector<std::string>{});
  // Enter elsewhere does not filter.
  EXPECT_EQ(message_texts(result.dumps.at(1)), std::vector<std::string>{});
  // Only this last Enter, once the load has ended and the focus is in 编辑框_值, runs the filter.
  EXPECT_EQ(message_texts(result.dumps.at(2)), std::vector<std::string>{found});
  EXPECT_EQ(row_numbers(result.dumps.at(2)), (std::vector<std::string>{"4", "40", "41", "42", "43", "44", "45"}));
}

// All presses run in one script, each from where the previous one left: pages 2, 3, 2, 1, 3, then
// 3 again. The lower-case "ctrl+pagedown" spelling is accepted.
TEST_F(Keys, PageKeysWorkWhereverTheFocusIsAsTheirButtons) {
  struct Press {
    const char* focus;
    const char* keys;
    const char* page_box;
    int first_row;
    int last_row;
  };
  const Press presses[] = {
      {"超级列表框", "Ctrl+PgDown", "2", 21, 40},
      {"编辑框_值", "ctrl+pagedown", "3", 41, 45},
      {"按钮_筛选", "Ctrl+PgUp", "2", 21, 40},
      {"编辑框_页码", "Ctrl+Home", "1", 1, 20},
      {"主窗口", "Ctrl+End", "3", 41, 45},
      // With another modifier the keys are not the page keys.
      {"超级列表框", "Ctrl+Shift+Home", "3", 41, 45},
  };
  Script script;
  script.open(file_);
  // One dump per press, so dumps.at(i) belongs to presses[i].
  for (const Press& press : presses) script("key", press.focus, press.keys)("dump");
  const auto result = script.run();
  ASSERT_EQ(result.status, ScriptStatus::ok) << result.errors;
  for (std::size_t i = 0; i < std::size(presses); ++i) {
    SCOPED_TRACE(std::string(presses[i].keys) + " in " + presses[i].focus);
    EXPECT_EQ(result.dumps.at(i)["controls"]["编辑框_页码"]["text"], presses[i].page_box);
    EXPECT_EQ(row_numbers(result.dumps.at(i)), numbers(presses[i].first_row, presses[i].last_row));
  }
}

// Ctrl+End during the held export leaves page 1, and the same key after release and wait reaches
// page 3.
TEST_F(Keys, PageKeysDoNothingWhileTheirButtonsAreDisabled) {
  // The export is held before it writes; meanwhile the seven buttons are disabled.
  const auto result = Script()
                          .open(file_)("hold")("click", "按钮_导出")("key", "超级列表框", "Ctrl+End")(
                              "dump", "summary")("release")("wait")("key", "超级列表框", "Ctrl+End")("dump", "summary")
                          .run(folder_.path());
  // The disabled 按钮_尾页 shows the dump was taken while the export was held.
  EXPECT_FALSE(result.dumps.at(0)["controls"]["按钮_尾页"]["enabled"].get<bool>());
  EXPECT_EQ(result.dumps.at(0)["controls"]["编辑框_页码"]["text"], "1");
  EXPECT_EQ(result.dumps.at(1)["controls"]["编辑框_页码"]["text"], "3");
}

// The first Ctrl+O uses the queued answer, and "wait" lets its load finish, giving page 1 with 20
// rows. After hold, Ctrl+O in 编辑框_值 starts a held load, so Ctrl+O in 主窗口 is refused once.
TEST_F(Keys, CtrlOOpensAFileAsTheToolbarButtonDoes) {
  const auto result = Script()("dialog", file_.string())("key", "超级列表框", "Ctrl+O")("wait")("dump", "summary")(
                          "dialog", file_.string())("hold")("key", "编辑框_值", "Ctrl+O")("key", "主窗口", "Ctrl+O")(
                          "dump", "summary")("release")
                          .run();
  EXPECT_EQ(result.dumps.at(0)["caption"], "Tarnlow V2.3.1    当前文件：<pages.csv>");
  EXPECT_EQ(result.dumps.at(0)["table"]["row_count"], 20);
  EXPECT_EQ(result.dumps.at(0)["state"]["is_idle"], 1);
  // A second open while the first file still loads is refused, as from the toolbar.
  EXPECT_EQ(message_texts(result.dumps.at(1)),
            std::vector<std::string>{
                "当前文件尚未加载完毕，不能连续打开新文件！\r\n如要立即打开新文件，可以关闭本程序后再尝试。"});
}

// On page 2, F5, Ctrl+C, an empty key string and Return on 按钮_首页 must change nothing. Return does
// not click 按钮_首页, which would show page 1.
TEST_F(Keys, OtherKeysAreAcceptedAndDoNothing) {
  const auto result =
      Script()
          .open(file_)("click", "按钮_后页")("dump")("key", "编辑框_页码", "F5")("key", "超级列表框", "Ctrl+C")(
              "key", "编辑框_值", "")("key", "按钮_首页", "Return")("dump")
          .run();
  ASSERT_EQ(result.status, ScriptStatus::ok) << result.errors;
  Json before = result.dumps.at(0);
  Json after = result.dumps.at(1);
  // The dumps are copies, not references, so that status_log and longest_gap_ms can be erased from
  // both before the whole-dump comparison.
  for (Json* dump : {&before, &after}) {
    dump->erase("status_log");
    (*dump)["state"].erase("longest_gap_ms");
  }
  EXPECT_EQ(after, before);
}

TEST(KeyAction, NeedsAControlAndKeys) {
  for (const char* line :
       {R"(["key", "no such control", "Return"])", R"(["key", "编辑框_值"])", R"(["key", "编辑框_值", 13])"}) {
    SCOPED_TRACE(line);
    const auto result = Script().raw(line).run();
    EXPECT_EQ(result.status, ScriptStatus::malformed);
    EXPECT_NE(result.errors.find("line 1"), std::string::npos) << result.errors;
  }
}

}  // namespace
}  // namespace tarnlow::testing
