/*
 * Checks the header-line box, where the user types which line of the file holds the column names.
 * SetUp writes kReport to a temporary folder and opens it through the dialog, so the box starts on
 * the line the program found. The parameterised test confirms a new line number either with Enter
 * or by losing focus, then polls until the table's columns change. A second test checks where the
 * label and box sit beside the tab headers and saves a screenshot of the window.
 */
#include <filesystem>
#include <fstream>
#include <ostream>

#include <gtest/gtest.h>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>

#include "qt_program.h"

namespace tarnlow::testing {
namespace {

// A report whose table starts on line 3, below a title and a note.
constexpr char kReport[] = "2024年销售报表\n说明:单位万元\n地区,季度,销售额\n华东,Q1,100\n华南,Q1,90\n";

// What the user does to take the typed line number.
enum class Confirmation { enter, leaving_the_box };

const char* name_of(Confirmation confirmation) {
  return confirmation == Confirmation::enter ? "enter" : "leaving_the_box";
}
void PrintTo(Confirmation confirmation, std::ostream* out) { *out << name_of(confirmation); }

// Sends a press and a release that carry the text the box should insert, as typing that key would.
void send_key(QWidget& widget, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(&widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(&widget, &release);
}

void type_into(QLineEdit& box, const QString& text) {
  // Selecting everything first makes the typed text replace the box's content instead of being
  // added to it.
  box.selectAll();
  for (const QChar c : text) send_key(box, c.unicode(), QString(c));
}

class HeaderLineBox : public ::testing::TestWithParam<Confirmation> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    const std::filesystem::path path = std::filesystem::path(folder_.path().toStdString()) / "report.csv";
    std::ofstream(path, std::ios::binary) << kReport;
    program_.open_with_dialog(path.string());
  }

  QString column_title(int column) {
    return program_.control<QTableView>(Control::超级列表框)->model()->headerData(column, Qt::Horizontal).toString();
  }
  int column_count() { return program_.control<QTableView>(Control::超级列表框)->model()->columnCount(); }

  QTemporaryDir folder_;
  QtProgram program_;
};

TEST_P(HeaderLineBox, ShowsTheLineFoundAndTakesAnotherWhenConfirmed) {
  auto* box = program_.control<QLineEdit>(Control::编辑框_标题行);
  // kReport's header is its third line, so the box shows 3. There are four columns, one more than
  // the three fields, and the first field name sits at column 1.
  EXPECT_EQ(box->text(), QStringLiteral("3"));
  ASSERT_EQ(column_count(), 4);
  EXPECT_EQ(column_title(1), QStringLiteral("地区"));

  type_into(*box, QStringLiteral("1"));
  // Enter and leaving the box are both ways to confirm. The parameter runs the same checks once
  // for each.
  if (GetParam() == Confirmation::enter) {
    send_key(*box, Qt::Key_Return);
  } else {
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &leave);
  }
  ASSERT_TRUE(wait_until([&] { return column_count() == 2; }));
  EXPECT_EQ(column_title(1), QStringLiteral("2024年销售报表"));
  EXPECT_EQ(box->text(), QStringLiteral("1"));
}

INSTANTIATE_TEST_SUITE_P(Confirmations, HeaderLineBox,
                         ::testing::Values(Confirmation::enter, Confirmation::leaving_the_box),
                         [](const ::testing::TestParamInfo<Confirmation>& info) { return name_of(info.param); });

// The label and the box sit in the row of the tab headers, between the last
// header and the encoding label, and the window is written out for a look by eye.
TEST(HeaderLineBoxPlace, FitsBetweenTheTabHeadersAndTheEncodingLabel) {
  QtProgram program;
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::filesystem::path path = std::filesystem::path(folder.path().toStdString()) / "report.csv";
  std::ofstream(path, std::ios::binary) << kReport;
  program.open_with_dialog(path.string());

  const QTabBar* bar = program.window().tabs()->tabBar();
  // Moves the last tab's rectangle by the bar's position, so it can be compared with the controls'
  // geometries.
  const QRect headers = bar->tabRect(bar->count() - 1).translated(bar->pos());
  const QRect label = program.window().control(Control::标签_标题行)->geometry();
  const QRect box = program.window().control(Control::编辑框_标题行)->geometry();
  const QRect encoding = program.window().control(Control::标签_编码)->geometry();
  // The label, box and encoding label must run strictly left to right, after the last tab, and the
  // box must not reach below the tabs.
  EXPECT_GT(label.left(), headers.right());
  EXPECT_LT(label.right(), box.left());
  EXPECT_LT(box.right(), encoding.left());
  EXPECT_LE(box.bottom(), headers.bottom());
  // The label's text is not cut.
  const auto* label_widget = program.control<QLabel>(Control::标签_标题行);
  EXPECT_LE(label_widget->sizeHint().width(), label.width());

  // TARNLOW_SCREENSHOT_DIR comes from the build. It is created first so that saving the grab does
  // not fail for a missing folder.
  std::filesystem::create_directories(TARNLOW_SCREENSHOT_DIR);
  EXPECT_TRUE(program.window().grab().save(QStringLiteral(TARNLOW_SCREENSHOT_DIR "/header-line-box.png")));
}

}  // namespace
}  // namespace tarnlow::testing
