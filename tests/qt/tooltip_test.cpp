/*
 * Checks the balloon tip the main window shows under a control. A synthetic mouse move over the
 * control's centre should show the child widget named balloon_tip with the control's text, centred
 * horizontally just below the control, and a Leave event should hide it again. Each TipCase names
 * a control and its expected tip, or nullptr for a control without one, and the instantiation runs
 * one test per case named by its name field.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>

#include "qt_program.h"

namespace tarnlow::testing {
namespace {

// Sends a buttonless move to the widget's centre in both local and global coordinates, as a hover
// would deliver it.
void move_mouse_over(QWidget& widget) {
  const QPointF inside(widget.width() / 2.0, widget.height() / 2.0);
  QMouseEvent move(QEvent::MouseMove, inside, widget.mapToGlobal(inside), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&widget, &move);
}

struct TipCase {
  const char* name;
  Control control;
  const char* tip;  // nullptr: the control has none
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const TipCase& c, std::ostream* out) { *out << c.name; }

class MouseOverAControl : public ::testing::TestWithParam<TipCase> {
 protected:
  QWidget* balloon() { return program.window().findChild<QWidget*>(QStringLiteral("balloon_tip")); }
  QString balloon_text() { return balloon()->findChild<QLabel*>()->text(); }

  QtProgram program;
};

TEST_P(MouseOverAControl, ShowsItsBalloonTipCentredUnderIt) {
  const TipCase& c = GetParam();
  QWidget& control = *program.window().control(c.control);
  move_mouse_over(control);

  if (c.tip == nullptr) {
    EXPECT_FALSE(balloon()->isVisible());
    return;
  }
  ASSERT_TRUE(balloon()->isVisible());
  // Without tracking, moves with no button held would never arrive.
  EXPECT_TRUE(control.hasMouseTracking());
  EXPECT_EQ(balloon_text(), QString::fromUtf8(c.tip));
  const QRect tip = balloon()->geometry();
  const QRect under = QRect(control.mapToGlobal(QPoint(0, 0)), control.size());
  EXPECT_NEAR(tip.center().x(), under.center().x(), 1);
  // QRect::bottom() is the last pixel inside the control, so the tip starts on the first row below
  // it.
  EXPECT_EQ(tip.top(), under.bottom() + 1);

  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&control, &leave);
  EXPECT_FALSE(balloon()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Tips, MouseOverAControl,
    ::testing::Values(TipCase{"preview_only", Control::选择框_仅预览,
                              "在打开文件前勾选此项，则不会对文件进行完整解析，仅预览文件头部200个字节\n"
                              "**此选项仅在打开文件前勾选或取消有效!**"},
                      TipCase{"force_utf8", Control::单选框_utf8,
                              "当显示文本为乱码时，可能是程序自动识别有误\n此时可以强制程序以指定编码格式显示文本"},
                      TipCase{"force_ansi", Control::单选框_ansi, nullptr},
                      TipCase{"header_line", Control::编辑框_标题行,
                              "标题行以上的行不属于表格，只在[文件头部预览]中显示\n"
                              "输入另一个行号并按回车键，即以该行为标题行重新列出表格"}),
    [](const ::testing::TestParamInfo<TipCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnlow::testing
