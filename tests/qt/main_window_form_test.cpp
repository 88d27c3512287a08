/*
 * Checks the main window as it stands just after a QtProgram is built, before any file is opened.
 * The first test walks the kForm table and compares each control's parent, geometry, text, enabled
 * state and visibility against it. The other tests cover what the table cannot hold: check box
 * states, fonts, caption, toolbar, tab pages, edit box styles, combo box items, the bottom band
 * and the timers. Each TEST_F gets its own fresh QtProgram, so a test that switches tabs leaves
 * the others untouched.
 */
#include <ostream>

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabBar>

#include "base/text_conversion.h"
#include "front/qt/form_fonts.h"
#include "qt_program.h"

// Lets failures print places readably; QRect lives in the global namespace.
static void PrintTo(const QRect& place, std::ostream* out) {
  *out << "(" << place.left() << ", " << place.top() << ") " << place.width() << " x " << place.height();
}

namespace tarnlow::testing {
namespace {

using enum Control;

// Used as the SCOPED_TRACE label, so a failure inside a loop names the control it came from.
std::string name_of(Control control) { return std::string(spec_of(control).name); }

// Where a control is and what it shows when the window opens.
struct Expected {
  Control id;
  // Compared with the widget's parentWidget(), so controls inside a group box name that box and
  // not the window.
  Control parent;
  // Only page 1 matters for the start state: the visibility check treats -1 and 0 alike, since
  // page 0 is current.
  int tab_page;      // -1 off the tab control
  // Compared exactly with geometry(), except for 工具条1, whose height may grow.
  QRect place;       // within the parent's client area
  // Compared with what the program reads through the toolkit, not with the widget's own string; ""
  // expects an empty control.
  const char* text;  // nullptr: the control has no text to check
  // False for 按钮_转至页 and 按钮_打开, which start hidden even though they sit on no tab page.
  bool visible = true;
  // False only for 编辑框_页码 in kForm.
  bool enabled = true;
};

// The window's client area is 614 by 526 pixels; the status bar takes its bottom 20.
const Expected kForm[] = {
    {工具条1, 主窗口, -1, {0, 0, 614, 28}, nullptr},
    {分组框2, 主窗口, -1, {80, 0, 530, 50}, ""},
    {单选框_utf8, 分组框2, -1, {8, 18, 112, 20}, "强制以UTF-8渲染"},
    {单选框_ansi, 分组框2, -1, {128, 18, 112, 20}, "强制以ANSI渲染"},
    {选择框_仅预览, 分组框2, -1, {258, 16, 111, 24}, "只预览文件头部"},
    {标签1, 分组框2, -1, {389, 16, 72, 24}, "指定分隔符："},
    {编辑框_分隔符, 分组框2, -1, {469, 10, 53, 30}, ","},
    {选择夹, 主窗口, -1, {8, 64, 600, 337}, nullptr},
    {标签_编码, 选择夹, 0, {338, 1, 256, 20}, ""},
    {超级列表框, 选择夹, 0, {5, 25, 590, 305}, nullptr},
    {标签_草稿注释1,
     选择夹,
     1,
     {160, 1, 438, 20},
     "[预览]是不经结构化解析原样呈现的文档前500个字节，方便快速预览文档概况"},
    {编辑框_预览, 选择夹, 1, {5, 25, 590, 305}, ""},
    {按钮_首页, 主窗口, -1, {5, 404, 55, 25}, "首页 |<"},
    {按钮_前页, 主窗口, -1, {65, 404, 55, 25}, "前页 <<"},
    {编辑框_页码, 主窗口, -1, {127, 404, 54, 25}, "", true, false},
    {按钮_转至页, 主窗口, -1, {182, 403, 20, 27}, "Go", false},
    {标签_总页数, 主窗口, -1, {184, 404, 304, 24}, ""},
    {按钮_打开, 主窗口, -1, {389, 407, 80, 25}, "打开CSV文件", false},
    {按钮_后页, 主窗口, -1, {492, 404, 55, 25}, ">> 后页"},
    {按钮_尾页, 主窗口, -1, {552, 404, 55, 25}, ">| 尾页"},
    {分组框1, 主窗口, -1, {6, 435, 602, 60}, "筛选（完毕后有提示，超大数据时请耐心等待）"},
    {组合框_字段, 分组框1, -1, {18, 24, 144, 20}, nullptr},
    {组合框_运算符, 分组框1, -1, {165, 24, 64, 20}, nullptr},
    {编辑框_值, 分组框1, -1, {239, 24, 131, 20}, ""},
    {按钮_筛选, 分组框1, -1, {410, 16, 80, 32}, "筛选"},
    {按钮_导出, 分组框1, -1, {512, 16, 80, 32}, "导出筛选结果"},
    {选择框_所有字段, 分组框1, -1, {18, 44, 72, 16}, "所有字段"},
    {选择框_正则, 分组框1, -1, {94, 44, 48, 16}, "正则"},
    {选择框_区分大小写, 分组框1, -1, {146, 44, 84, 16}, "区分大小写"},
    {选择框_结果中筛选, 分组框1, -1, {234, 44, 96, 16}, "在结果中筛选"},
    {进度条, 主窗口, -1, {2, 495, 610, 5}, nullptr},
    {状态条, 主窗口, -1, {0, 506, 614, 20}, nullptr},
};

// The default Remembered::forgotten clears remembered settings, so every test starts from the
// form's defaults.
class MainWindowForm : public ::testing::Test {
 protected:
  QtProgram program;
};

TEST_F(MainWindowForm, EveryControlHasItsParentPlaceTextAndState) {
  for (const Expected& expected : kForm) {
    SCOPED_TRACE(name_of(expected.id));
    // A control missing from the window ends this test at once, rather than crashing on the null
    // pointer below.
    QWidget* widget = program.window().control(expected.id);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget(), program.window().control(expected.parent));
    if (expected.id == 工具条1) {
      // As tall as its button needs; the rest of its place is the form's.
      EXPECT_EQ(widget->geometry().topLeft(), expected.place.topLeft());
      EXPECT_EQ(widget->width(), expected.place.width());
      // Only a minimum height: a toolbar taller than 28 still passes.
      EXPECT_GE(widget->height(), expected.place.height());
    } else {
      // QRect has an equality operator, and the file-level PrintTo makes a mismatch print as
      // position and size.
      EXPECT_EQ(widget->geometry(), expected.place);
    }
    if (expected.text != nullptr) {
      EXPECT_EQ(program.toolkit().get_text(expected.id), std::string(expected.text));
    }
    EXPECT_EQ(widget->isEnabled(), expected.enabled);
    // The first page is current, so only its children show.
    EXPECT_EQ(widget->isVisible(), expected.visible && expected.tab_page <= 0);
  }
  // The timers and the file dialog have no face.
  for (const Control faceless : {时钟, 时钟_版权, 通用对话框}) EXPECT_EQ(program.window().control(faceless), nullptr);
}

TEST_F(MainWindowForm, OnlyTheMatchCaseBoxStartsChecked) {
  for (const Control box : {选择框_仅预览, 选择框_所有字段, 选择框_正则, 选择框_区分大小写, 选择框_结果中筛选}) {
    SCOPED_TRACE(name_of(box));
    // Expects true for 选择框_区分大小写 and false for the other four boxes.
    EXPECT_EQ(program.control<QCheckBox>(box)->isChecked(), box == 选择框_区分大小写);
  }
}

TEST_F(MainWindowForm, ControlsAskForTheFormsFontsWithAChineseFallback) {
  struct Font {
    Control id;
    // When null, the expected family is whatever QApplication's default font reports on the
    // running system.
    const char* face;  // nullptr: the default face
    // Compared with pixelSize(), so the font must be sized in pixels; Qt reports -1 there for a
    // font sized in points.
    int pixel_height;
    int weight;
    bool italic;
  };
  const Font fonts[] = {
      {选择框_仅预览, "微软雅黑", 12, 400, false},       {标签_编码, "微软雅黑 Light", 12, 290, false},
      {标签_草稿注释1, "微软雅黑 Light", 12, 290, true}, {状态条, "微软雅黑", 12, 700, false},
      {编辑框_分隔符, nullptr, 19, 400, false},          {编辑框_页码, nullptr, 12, 400, false},
  };
  for (const Font& expected : fonts) {
    SCOPED_TRACE(name_of(expected.id));
    const QFont font = program.window().control(expected.id)->font();
    const QString face = expected.face != nullptr ? QString::fromUtf8(expected.face) : QApplication::font().family();
    // Exactly two families, in this order: the form's face first, then kFallbackCjkFace as the
    // fallback.
    EXPECT_EQ(font.families(), QStringList({face, QString::fromUtf8(kFallbackCjkFace)}));
    EXPECT_EQ(font.pixelSize(), expected.pixel_height);
    EXPECT_EQ(font.weight(), expected.weight);
    EXPECT_EQ(font.italic(), expected.italic);
    // A face the system lacks gives way to the Chinese face, not to one without Chinese glyphs.
    const QString used = QFontInfo(font).family();
    // QFontInfo reports the family the system actually resolved, which may differ from the one
    // requested.
    EXPECT_TRUE(used == face || used == QString::fromUtf8(kFallbackCjkFace)) << used.toStdString();
  }
}

TEST_F(MainWindowForm, WindowHasItsCaptionPositionAndClientSize) {
  MainWindow& window = program.window();
  // The caption before any file is opened; after a load the title takes a different form that
  // names the file.
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Tarnlow  V2.3.1"));
  // frameGeometry() includes the window frame, so (50, 50) is where the frame's corner sits, not
  // the client area's.
  EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(50, 50));
  // The client size, matching the 614 by 526 that the kForm places are laid out in.
  EXPECT_EQ(window.size(), QSize(614, 526));
  EXPECT_TRUE(window.isVisible());
}

TEST_F(MainWindowForm, ToolbarHasTheOpenButtonWithA32PixelPictureAboveTheTabs) {
  QToolBar* toolbar = program.window().toolbar();
  // If the action count is not exactly one, constFirst() below would not be meaningful, so the
  // test stops here.
  ASSERT_EQ(toolbar->actions().size(), 1);
  const QAction* open = toolbar->actions().constFirst();
  EXPECT_EQ(open->text(), QStringLiteral("打开CSV文件"));
  EXPECT_EQ(open->icon().pixmap(32, 32).size(), QSize(32, 32));
  EXPECT_EQ(toolbar->iconSize(), QSize(32, 32));
  // The toolbar's last pixel row must not pass the first row of the tab control.
  EXPECT_LE(toolbar->geometry().bottom(), program.window().tabs()->geometry().top());
}

TEST_F(MainWindowForm, TabControlShowsTheChildrenOfItsCurrentPage) {
  QTabWidget* tabs = program.window().tabs();
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(0), QStringLiteral("结构化展示"));
  EXPECT_EQ(tabs->tabText(1), QStringLiteral("文件头部预览"));
  EXPECT_EQ(tabs->currentIndex(), 0);

  // The encoding label and the preview note sit in the row of the tab headers,
  // right of the last header.
  const QTabBar* bar = tabs->tabBar();
  // tabRect() is in the tab bar's coordinates; shifting it by the bar's position puts it in the
  // tab widget's coordinates, which is where its child labels' geometry lives.
  const QRect headers = bar->tabRect(bar->count() - 1).translated(bar->pos());
  // So do the header line's label and box, left of the encoding label.
  for (Control in_header_row : {标签_编码, 标签_草稿注释1, 标签_标题行, 编辑框_标题行}) {
    const QRect label = program.window().control(in_header_row)->geometry();
    EXPECT_GT(label.left(), headers.right());
    // The control starts above the headers' last row, so it shares their row rather than sitting
    // below it.
    EXPECT_LT(label.top(), headers.bottom());
  }

  // These two controls are not in kForm; here they are checked to be children of the tab widget,
  // shown on page 0, and left of 标签_编码.
  for (Control header_line_control : {标签_标题行, 编辑框_标题行}) {
    QWidget* widget = program.window().control(header_line_control);
    EXPECT_EQ(widget->parentWidget(), tabs);
    EXPECT_TRUE(widget->isVisible());
    EXPECT_LT(widget->geometry().right(), program.window().control(标签_编码)->geometry().left());
  }

  // Switches the page through the toolkit, the way the program itself would.
  program.toolkit().set_current_tab(1);
  EXPECT_EQ(tabs->currentIndex(), 1);
  const std::pair<Control, int> children[] = {{标签_编码, 0},  {标签_标题行, 0},    {编辑框_标题行, 0},
                                              {超级列表框, 0}, {标签_草稿注释1, 1}, {编辑框_预览, 1}};
  for (const auto& [child, page] : children) {
    SCOPED_TRACE(name_of(child));
    // After the switch, only the page 1 children show and every page 0 child is hidden.
    EXPECT_EQ(program.window().control(child)->isVisible(), page == 1);
  }
}

TEST_F(MainWindowForm, EditBoxesHaveTheirStyles) {
  auto* page_box = program.control<QLineEdit>(Control::编辑框_页码);
  EXPECT_FALSE(page_box->isEnabled());
  // alignment() also carries vertical flags, so only the horizontal bits are compared.
  EXPECT_EQ(page_box->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  // The grey that the disabled page box is painted with.
  EXPECT_EQ(page_box->palette().color(QPalette::Disabled, QPalette::Base), QColor(236, 236, 236));

  auto* separator = program.control<QLineEdit>(Control::编辑框_分隔符);
  EXPECT_EQ(separator->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  EXPECT_EQ(separator->text(), QStringLiteral(","));

  auto* preview = program.control<QPlainTextEdit>(Control::编辑框_预览);
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->isReadOnly());
  EXPECT_EQ(preview->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(preview->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(preview->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_TRUE(preview->toPlainText().isEmpty());
}

TEST_F(MainWindowForm, ComboBoxesStartWithTheOperatorsAndNoFields) {
  auto* operators = program.control<QComboBox>(Control::组合框_运算符);
  QStringList items;
  for (int i = 0; i < operators->count(); ++i) items.append(operators->itemText(i));
  // The six operators must appear in exactly this order, with the first one selected.
  EXPECT_EQ(items, QStringList({"包含", "=", ">", "<", "≥", "≤"}));
  EXPECT_EQ(operators->currentIndex(), 0);
  EXPECT_FALSE(operators->isEditable());

  auto* fields = program.control<QComboBox>(Control::组合框_字段);
  EXPECT_EQ(fields->count(), 0);
  // -1 is Qt's index for no current item; the fields list is empty until a file's header is
  // loaded.
  EXPECT_EQ(fields->currentIndex(), -1);
  EXPECT_FALSE(fields->isEditable());
}

TEST_F(MainWindowForm, BottomBandHasTheProgressBarAndTwoStatusParts) {
  auto* progress = program.control<QProgressBar>(Control::进度条);
  EXPECT_EQ(progress->minimum(), 0);
  EXPECT_EQ(progress->maximum(), 100);
  EXPECT_EQ(progress->value(), 0);

  auto* status = program.control<QStatusBar>(Control::状态条);
  // bottom() is the last pixel row, so a status bar flush with the window's bottom edge ends at
  // height - 1.
  EXPECT_EQ(status->geometry().bottom(), program.window().height() - 1);
  // The two parts are 435 + 178 = 613 pixels wide, one pixel short of the 614-pixel client width.
  EXPECT_EQ(program.window().status_part(0)->width(), 435);
  EXPECT_EQ(program.window().status_part(1)->width(), 178);
  EXPECT_TRUE(program.window().status_part(0)->text().isEmpty());
  EXPECT_EQ(program.window().status_part(1)->text(), to_qstring(kCreditLine));
  EXPECT_TRUE(program.window().status_part(1)->font().bold());
}

TEST_F(MainWindowForm, OnlyTheCreditTimerRunsAtStart) {
  // The timers are looked up by object name under the toolkit, since they have no widget.
  const auto* credit = program.toolkit().findChild<QTimer*>(QStringLiteral("时钟_版权"));
  const auto* progress = program.toolkit().findChild<QTimer*>(QStringLiteral("时钟"));
  ASSERT_NE(credit, nullptr);
  ASSERT_NE(progress, nullptr);
  EXPECT_TRUE(credit->isActive());
  // 60000 ms means the credit timer fires once a minute.
  EXPECT_EQ(credit->interval(), 60000);
  EXPECT_FALSE(progress->isActive());
}

}  // namespace
}  // namespace tarnlow::testing
