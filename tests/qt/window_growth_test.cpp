/*
 * Checks how the main window lays out its form controls as it grows. anchoring_of decides, from a
 * control's place inside its parent, whether each axis follows the near edge, the far edge or
 * both. The resize tests measure each control's rectangle in window coordinates before and after a
 * resize and compare the change with the growth. Further tests cover the minimum size, the return
 * to form places, what a second QtProgram keeps in its settings, and a screenshot written for
 * inspection.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QFileDialog>
#include <QPixmap>
#include <QRadioButton>
#include <QTemporaryDir>

#include "front/qt/window_layout.h"
#include "qt_program.h"

namespace tarnlow::testing {
namespace {

// The form's designed client size, which is also the window's opening size and its minimum.
constexpr QSize kFormSize{614, 526};

QRect rect_of(const Rect& place) { return {place.left, place.top, place.width, place.height}; }

// Where a control is in the window's client area.
QRect in_window(MainWindow& window, Control control) {
  const QWidget* widget = window.control(control);
  // mapTo gives the top-left relative to the window, so controls nested in 分组框1 are compared in
  // the same frame as the rest.
  return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
}

TEST(WindowLayout, ControlsAcrossTheMiddleGrowAndTheOthersKeepToTheNearerEdge) {
  using enum Follow;
  struct Case {
    Control control;
    Follow horizontal;
    Follow vertical;
  };
  const Case cases[] = {
      {Control::工具条1, both_edges, near_edge},
      {Control::选择夹, both_edges, both_edges},
      {Control::超级列表框, both_edges, both_edges},
      {Control::编辑框_预览, both_edges, both_edges},
      {Control::标签_编码, far_edge, near_edge},
      {Control::按钮_首页, near_edge, far_edge},
      {Control::编辑框_页码, near_edge, far_edge},
      {Control::标签_总页数, both_edges, far_edge},
      {Control::按钮_尾页, far_edge, far_edge},
      {Control::分组框1, both_edges, far_edge},
      // The filter group's controls reach across its middle from top to bottom;
      // the group itself keeps its height, so they keep theirs.
      {Control::编辑框_值, both_edges, both_edges},
      {Control::按钮_导出, far_edge, both_edges},
      {Control::组合框_字段, near_edge, both_edges},
      {Control::进度条, both_edges, far_edge},
      {Control::状态条, both_edges, far_edge},
  };
  for (const Case& c : cases) {
    const ControlSpec& spec = spec_of(c.control);
    SCOPED_TRACE(std::string(spec.name));
    const Rect& parent = spec_of(spec.parent).place;
    // Anchoring is judged against the parent's form size, not the window's, so controls inside the
    // filter group follow the group.
    const Anchoring anchoring = anchoring_of(spec.place, QSize(parent.width, parent.height));
    EXPECT_EQ(anchoring.horizontal, c.horizontal);
    EXPECT_EQ(anchoring.vertical, c.vertical);
  }
}

class GrowingWindow : public ::testing::Test {
 protected:
  MainWindow& window() { return program.window(); }
  QtProgram program;
};

TEST_F(GrowingWindow, OpensAtTheFormsSizeItsSmallest) {
  EXPECT_EQ(window().size(), kFormSize);
  EXPECT_EQ(window().minimumSize(), kFormSize);
  window().resize(300, 200);
  EXPECT_EQ(window().size(), kFormSize);
}

TEST_F(GrowingWindow, TheTableTakesTheExtraRoomAndTheButtonsKeepTheirCorners) {
  const QSize growth(410, 275);
  struct Expected {
    Control control;
    QPoint moved;
    QSize grown;
  };
  const int dx = growth.width();
  const int dy = growth.height();
  const Expected expected[] = {
      {Control::选择夹, {0, 0}, {dx, dy}},      {Control::超级列表框, {0, 0}, {dx, dy}},
      {Control::标签_编码, {dx, 0}, {0, 0}},    {Control::按钮_首页, {0, dy}, {0, 0}},
      {Control::按钮_前页, {0, dy}, {0, 0}},    {Control::编辑框_页码, {0, dy}, {0, 0}},
      {Control::标签_总页数, {0, dy}, {dx, 0}}, {Control::按钮_后页, {dx, dy}, {0, 0}},
      {Control::按钮_尾页, {dx, dy}, {0, 0}},   {Control::分组框1, {0, dy}, {dx, 0}},
      {Control::组合框_字段, {0, dy}, {0, 0}},  {Control::编辑框_值, {0, dy}, {dx, 0}},
      {Control::按钮_筛选, {dx, dy}, {0, 0}},   {Control::按钮_导出, {dx, dy}, {0, 0}},
      {Control::单选框_utf8, {0, 0}, {0, 0}},   {Control::编辑框_分隔符, {dx, 0}, {0, 0}},
      {Control::进度条, {0, dy}, {dx, 0}},      {Control::状态条, {0, dy}, {dx, 0}},
  };
  // Rectangles are taken before the resize so that each check compares a difference, not an
  // absolute place.
  QRect before[std::size(expected)];
  for (std::size_t i = 0; i < std::size(expected); ++i) before[i] = in_window(window(), expected[i].control);

  window().resize(kFormSize + growth);
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const Expected& e = expected[i];
    SCOPED_TRACE(std::string(spec_of(e.control).name));
    const QRect after = in_window(window(), e.control);
    // With growth (410, 275), 按钮_尾页 must move by (410, 275) and keep its size, while 超级列表框 stays
    // put and grows by the same amount.
    EXPECT_EQ(after.topLeft() - before[i].topLeft(), e.moved);
    EXPECT_EQ(after.size() - before[i].size(), e.grown);
  }
  // The status bar stays along the bottom, across the whole width, and its second
  // part at its right end.
  const QRect status = in_window(window(), Control::状态条);
  EXPECT_EQ(status.bottom(), window().height() - 1);
  EXPECT_EQ(status.width(), window().width());
  // The second part starts at 435 and is 178 wide, so its right edge is 435 + 178 - 1 = 612 at
  // form size; growth moves it by dx while the first part widens by dx.
  EXPECT_EQ(window().status_part(1)->geometry().right(), 435 + 178 - 1 + dx);
  EXPECT_EQ(window().status_part(0)->width(), 435 + dx);
}

TEST_F(GrowingWindow, BackAtTheFormsSizeEveryControlIsAtItsFormPlace) {
  window().resize(1400, 900);
  window().resize(kFormSize);
  for (const ControlSpec& spec : form_controls()) {
    QWidget* widget = window().control(spec.id);
    // The main window, toolbar controls and ids the window has no widget for are skipped.
    if (widget == nullptr || spec.id == Control::主窗口 || spec.kind == ControlKind::toolbar) continue;
    SCOPED_TRACE(std::string(spec.name));
    EXPECT_EQ(widget->geometry(), rect_of(spec.place));
  }
}

TEST(RememberedSettings, TheWindowsSizeAndPlaceAndTheDialogsFolderButNotTheForcedEncoding) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string file = folder.filePath(QStringLiteral("城市.csv")).toStdString();
  std::filesystem::copy_file(fixture_path("utf8_cities.csv"), file);
  {
    QtProgram first;
    first.open_with_dialog(file);
    first.control<QRadioButton>(Control::单选框_utf8)->click();
    ASSERT_TRUE(wait_until(document_idle));
    first.window().resize(900, 640);
    first.window().move(120, 90);
  }
  // The second program starts only after the first is destroyed at the end of the block above.
  QtProgram second(QtProgram::Remembered::kept);
  EXPECT_EQ(second.window().size(), QSize(900, 640));
  EXPECT_EQ(second.window().frameGeometry().topLeft(), QPoint(120, 90));
  // The UTF-8 choice clicked in the first run must not carry over.
  EXPECT_FALSE(second.control<QRadioButton>(Control::单选框_utf8)->isChecked());

  QString started_in;
  // Records the folder the file dialog opens in, then cancels it, so no file is opened.
  ModalAnswer answer([&](QWidget& dialog) {
    started_in = dynamic_cast<QFileDialog&>(dialog).directory().absolutePath();
    cancel_dialog()(dialog);
  });
  // The toolbar's first action opens the file dialog that the answer above handles.
  second.window().toolbar()->actions().constFirst()->trigger();
  ASSERT_TRUE(answer.answered());
  EXPECT_EQ(started_in, QDir(folder.path()).absolutePath());
}

// A large window with a file on view, written out for a look by eye.
TEST(GrowingWindowScreenshot, LargeWithAFileOnView) {
  QtProgram program;
  program.open_with_dialog(fixture_path("utf8_cities.csv"));
  program.window().resize(1280, 800);
  ASSERT_TRUE(wait_until(document_idle));
  // TARNLOW_SCREENSHOT_DIR comes from the build; the folder is created before the image is saved.
  std::filesystem::create_directories(TARNLOW_SCREENSHOT_DIR);
  const QPixmap shot = program.window().grab();
  EXPECT_EQ(shot.size(), QSize(1280, 800));
  EXPECT_TRUE(shot.save(QStringLiteral(TARNLOW_SCREENSHOT_DIR "/grown-window.png")));
}

}  // namespace
}  // namespace tarnlow::testing
