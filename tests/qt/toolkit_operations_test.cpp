/*
 * Tests the Qt toolkit layer against a fresh QtProgram per test. Rows added through the list_*
 * calls fill the program's list at once, but the QTableView model only sees them when the toolkit
 * dispatches pending events or the event loop runs. Clearing is the exception and reaches the view
 * immediately. Other tests drive combo boxes, captions, radio buttons, the progress bar and its
 * timer through toolkit() and read the widgets back with program.control<T>(). Work from other
 * threads goes through post_to_window_thread and call_later, and wait_until gives the window
 * thread the chance to run it.
 */
#include <array>
#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QProgressBar>
#include <QTableView>

#include "base/document_state.h"
#include "base/text_conversion.h"
#include "qt_program.h"
#include "shared/list_source.h"

namespace tarnlow::testing {
namespace {

// Each test gets its own QtProgram; view() is the table control and shown() reads a cell's display
// text from the view's model.
class ToolkitOperations : public ::testing::Test {
 protected:
  QtToolkit& toolkit() { return program.toolkit(); }
  QTableView* view() { return program.control<QTableView>(Control::超级列表框); }
  QString shown(int row, int column) { return view()->model()->index(row, column).data().toString(); }

  QtProgram program;
};

// A source whose row k is "k" and "北京", cut when asked for.
class CitySource final : public RowSource {
 public:
  // The returned views point into id_ and city_, so the next call overwrites them; key 1000 gives
  // the cells "1000" and "北京".
  std::span<const std::string_view> cells(std::int64_t key) override {
    id_ = std::to_string(key);
    cells_ = {id_, city_};
    return cells_;
  }
  // The file cells are the shown cells here, so both paths yield the same text.
  std::span<const std::string_view> file_cells(std::int64_t key) override { return cells(key); }
  // A copy needs no state, because cells() rebuilds every member on each call.
  std::shared_ptr<RowSource> copy() const override { return std::make_shared<CitySource>(); }

 private:
  std::string id_;
  const std::string city_ = "北京";
  std::array<std::string_view, 2> cells_;
};

// Wraps the rows in a ListSource with one key per row from keys_of_every_row; a failed ASSERT here
// returns from this helper only, not from the calling test.
void add_rows(std::vector<std::vector<std::string>> rows) {
  const std::vector<std::int64_t> keys = keys_of_every_row(rows.size());
  ASSERT_EQ(list_add_rows_from(std::make_shared<ListSource>(std::move(rows)), keys), BufferStatus::ok);
}

// A thousand keys fill the list at once, yet the model stays at 0 rows until
// dispatch_pending_events; after it, the last row, key 1000, reads "1000" and "北京".
TEST_F(ToolkitOperations, RowsReachTheViewWhenEventsAreDispatched) {
  list_add_column("[ID]");
  list_add_column("城市");
  std::vector<std::int64_t> keys;
  for (std::int64_t key = 1; key <= 1000; ++key) keys.push_back(key);
  ASSERT_EQ(list_add_rows_from(std::make_shared<CitySource>(), keys), BufferStatus::ok);
  EXPECT_EQ(list_row_count(), 1000);
  EXPECT_EQ(view()->model()->rowCount(), 0);

  toolkit().dispatch_pending_events();
  ASSERT_EQ(view()->model()->rowCount(), 1000);
  EXPECT_EQ(shown(999, 0), QStringLiteral("1000"));
  EXPECT_EQ(shown(999, 1), QStringLiteral("北京"));
  EXPECT_EQ(shown(0, 0), QStringLiteral("1"));
  EXPECT_EQ(view()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("城市"));
}

// add_rows({{}}) adds one row with no cells, and no dispatch is made by hand: the row must reach
// the model while wait_until runs.
TEST_F(ToolkitOperations, RowsAddedByAHandlerThatNeverDispatchesShowOnceTheLoopRuns) {
  list_add_column("[ID]");
  add_rows({{}});
  EXPECT_TRUE(wait_until([&] { return view()->model()->rowCount() == 1; }));
}

// Widths 0, 20, 37 and 137 go to four columns; even 0 must come back as 0, and the fifth column,
// given no width, is expected at 50.
TEST_F(ToolkitOperations, ColumnsAreAsWideAsTheProgramSetsThemAcrossResets) {
  const std::array widths{0, 20, 37, 137};
  for (int width : widths) list_set_column_width(list_add_column("x"), width);
  // A new column resets the view, which must keep the widths set before.
  const int added = list_add_column("y");
  add_rows({{}});
  toolkit().dispatch_pending_events();

  const QHeaderView* header = view()->horizontalHeader();
  for (std::size_t column = 0; column < widths.size(); ++column) {
    SCOPED_TRACE(column);
    EXPECT_EQ(header->sectionSize(static_cast<int>(column)), widths[column]);
  }
  EXPECT_EQ(header->sectionSize(added), 50);
}

// Deleting column 0 removes its title and its cell "1" together, so column 0 now shows "2" and the
// list's own title at index 1 is "c".
TEST_F(ToolkitOperations, DeletingAColumnShiftsTheLaterOnesAndTheirCells) {
  for (const char* title : {"a", "b", "c"}) list_add_column(title);
  add_rows({{"1", "2", "3"}});
  list_delete_column(0);
  toolkit().dispatch_pending_events();

  ASSERT_EQ(view()->model()->columnCount(), 2);
  EXPECT_EQ(view()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("b"));
  EXPECT_EQ(shown(0, 0), QStringLiteral("2"));
  EXPECT_EQ(list_column_title(1), "c");
}

// The view hears of clearing at once, not at the next dispatch: it must never ask
// for a row that is gone.
TEST_F(ToolkitOperations, ClearingEmptiesTheViewAtOnceAndKeepsTheColumns) {
  list_add_column("a");
  add_rows({{}});
  toolkit().dispatch_pending_events();
  ASSERT_EQ(view()->model()->rowCount(), 1);

  // No dispatch comes between clearing and the checks: the model must already report 0 rows while
  // its single column stays.
  list_clear_rows();
  EXPECT_EQ(view()->model()->rowCount(), 0);
  EXPECT_EQ(list_row_count(), 0);
  EXPECT_EQ(view()->model()->columnCount(), 1);
}

// Both the model's flags and the view's edit triggers are checked, so neither route lets a cell be
// edited.
TEST_F(ToolkitOperations, TableCannotBeEdited) {
  list_add_column("a");
  add_rows({{}});
  toolkit().dispatch_pending_events();
  EXPECT_FALSE(view()->model()->flags(view()->model()->index(0, 0)) & Qt::ItemIsEditable);
  EXPECT_EQ(view()->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(ToolkitOperations, ComboBoxesSelectOnlyWhatTheProgramSelects) {
  const Control fields = Control::组合框_字段;
  toolkit().combo_add_item(fields, std::string("城市"));
  toolkit().combo_add_item(fields, std::string("人口"));
  EXPECT_EQ(toolkit().combo_selected_index(fields), -1);
  toolkit().combo_select(fields, 1);
  EXPECT_EQ(toolkit().combo_selected_index(fields), 1);
  EXPECT_EQ(toolkit().combo_item_text(fields, 1), std::string("人口"));
  // Index 2 is past the two items: its text reads empty, and selecting it leaves no selection, -1,
  // as before anything was chosen.
  EXPECT_EQ(toolkit().combo_item_text(fields, 2), "");
  toolkit().combo_select(fields, 2);
  EXPECT_EQ(toolkit().combo_selected_index(fields), -1);
  toolkit().combo_clear(fields);
  EXPECT_EQ(program.control<QComboBox>(fields)->count(), 0);
}

// Each text is converted on its own: a double-byte character cut off at the end
// of one text must not swallow the first byte of the next.
// Texts are UTF-8 each on its own: a sequence cut at the end of one text does not
// join the next.
TEST_F(ToolkitOperations, TextsAreConvertedOneByOne) {
  // "ab" is followed by E5, the lead of a three-byte UTF-8 sequence with nothing after it; BD A2
  // are two continuation bytes with no lead.
  toolkit().set_caption(Control::标签_编码, "ab\xe5");
  toolkit().set_caption(Control::标签_总页数, "\xbd\xa2");
  // The cut sequence becomes one U+FFFD and each stray continuation byte its own, so neither text
  // borrows bytes from the other.
  EXPECT_EQ(program.control<QLabel>(Control::标签_编码)->text(), QStringLiteral("ab\uFFFD"));
  EXPECT_EQ(program.control<QLabel>(Control::标签_总页数)->text(), QStringLiteral("\uFFFD\uFFFD"));
}

TEST_F(ToolkitOperations, CaptionsAndTextsGoBackAsTheyWereSet) {
  // Chinese, Korean, a Latin letter with a diaeresis and a character outside the BMP, so each kind
  // of control must keep every UTF-8 byte on the round trip.
  const std::string text = "当前文件：<서울 naïve 😀.csv>";
  for (Control control : {Control::主窗口, Control::标签_总页数, Control::按钮_筛选, Control::编辑框_值,
                          Control::编辑框_预览, Control::分组框1}) {
    SCOPED_TRACE(static_cast<int>(control));
    toolkit().set_caption(control, text);
    EXPECT_EQ(toolkit().get_text(control), text);
  }
}

// Checking ansi unchecks utf8 through auto-exclusivity, and ansi can then be unchecked by the
// program on its own.
TEST_F(ToolkitOperations, RadioButtonsCheckExclusivelyAndUncheck) {
  const Control utf8 = Control::单选框_utf8;
  const Control ansi = Control::单选框_ansi;
  toolkit().set_checked(utf8, true);
  toolkit().set_checked(ansi, true);
  EXPECT_FALSE(toolkit().is_checked(utf8));
  EXPECT_TRUE(toolkit().is_checked(ansi));
  toolkit().set_checked(ansi, false);
  EXPECT_FALSE(toolkit().is_checked(ansi));
  EXPECT_TRUE(program.control<QAbstractButton>(ansi)->autoExclusive());
}

// A position of 250 stops at the top of the range, 100, which is therefore the default maximum;
// setting the maximum to 10 afterwards changes only the range.
TEST_F(ToolkitOperations, ProgressPositionStopsAtTheEndsOfTheRange) {
  auto* bar = program.control<QProgressBar>(Control::进度条);
  toolkit().set_progress(ProgressField::position, 40);
  EXPECT_EQ(bar->value(), 40);
  toolkit().set_progress(ProgressField::position, 250);
  EXPECT_EQ(bar->value(), 100);
  toolkit().set_progress(ProgressField::maximum, 10);
  EXPECT_EQ(bar->maximum(), 10);
}

// The background thread only posts; after join, the status text is still empty and the button
// still enabled, which shows the work was queued and not run there.
TEST_F(ToolkitOperations, CallsPostedFromAnotherThreadRunOnTheWindowThread) {
  const std::string text = std::string("全部数据加载完毕!");
  bool ran_on_window_thread = false;
  std::thread background([&] {
    post_to_window_thread([&] {
      ran_on_window_thread = on_window_thread();
      set_status_text(0, text);
      set_enabled(Control::按钮_筛选, false);
    });
  });
  background.join();
  // Queued, not done on the background thread.
  EXPECT_TRUE(program.window().status_part(0)->text().isEmpty());
  EXPECT_TRUE(program.window().control(Control::按钮_筛选)->isEnabled());

  EXPECT_TRUE(wait_until([&] { return !program.window().control(Control::按钮_筛选)->isEnabled(); }));
  EXPECT_TRUE(ran_on_window_thread);
  EXPECT_EQ(program.window().status_part(0)->text(), QStringLiteral("全部数据加载完毕!"));
}

// On a 10 ms tick the bar takes filter_progress as a percentage, 0.42 giving 42; a period of 0
// then stops the timer object named 时钟.
TEST_F(ToolkitOperations, ProgressTimerDeliversItsPeriodicEventUntilStopped) {
  document().filter_progress = 0.42;
  toolkit().set_timer_period(Control::时钟, 10);
  EXPECT_TRUE(wait_until([&] { return program.control<QProgressBar>(Control::进度条)->value() == 42; }));
  toolkit().set_timer_period(Control::时钟, 0);
  EXPECT_FALSE(toolkit().findChild<QTimer*>(QStringLiteral("时钟"))->isActive());
}

// The call must wait at least 30 ms from when it was set and run on the window thread; its flag is
// also what wait_until waits for.
TEST_F(ToolkitOperations, LaterCallsRunOnTheWindowThreadAfterTheirDelay) {
  const auto started = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration waited{};
  bool on_window_thread = false;
  toolkit().call_later(30, [&] {
    waited = std::chrono::steady_clock::now() - started;
    on_window_thread = tarnlow::on_window_thread();
  });
  ASSERT_TRUE(wait_until([&] { return on_window_thread; }));
  EXPECT_GE(waited, 30ms);
}

}  // namespace
}  // namespace tarnlow::testing
