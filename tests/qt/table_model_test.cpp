#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

#include "qt_program.h"

namespace tarnlow::testing {
namespace {

// Values with a line break of each kind in quotes, one with a tab and one with a
// quote.
constexpr char kNotes[] = "编号,备注\r\n1,\"第一行\r\n第二行\"\r\n2,\"a\nb\rc\"\r\n3,\"x\ty\"\r\n4,5\" 软盘\r\n";

class TableModel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    const std::filesystem::path path = std::filesystem::path(folder_.path().toStdString()) / "notes.csv";
    std::ofstream(path, std::ios::binary) << kNotes;
    program_.open_with_dialog(path.string());
    ASSERT_TRUE(wait_until([&] { return model()->rowCount() == 4; }));
  }

  QTableView* table() { return program_.control<QTableView>(Control::超级列表框); }
  QAbstractItemModel* model() { return table()->model(); }
  QVariant cell(int row, int column, int role) { return model()->index(row, column).data(role); }

  QTemporaryDir folder_;
  QtProgram program_;
};

TEST_F(TableModel, ALineBreakShowsAsAMarkAndTheWholeValueInTheTooltip) {
  EXPECT_EQ(cell(0, 2, Qt::DisplayRole).toString(), QStringLiteral("第一行↵第二行"));
  EXPECT_EQ(cell(0, 2, Qt::ToolTipRole).toString(), QStringLiteral("第一行\r\n第二行"));
  EXPECT_EQ(cell(1, 2, Qt::DisplayRole).toString(), QStringLiteral("a↵b↵c"));
  EXPECT_EQ(cell(1, 2, Qt::ToolTipRole).toString(), QStringLiteral("a\nb\rc"));
  // A value on one line shows as it is, with no tooltip of its own.
  EXPECT_EQ(cell(2, 2, Qt::DisplayRole).toString(), QStringLiteral("x\ty"));
  EXPECT_FALSE(cell(2, 2, Qt::ToolTipRole).isValid());
  EXPECT_EQ(cell(3, 2, Qt::DisplayRole).toString(), QStringLiteral("5\" 软盘"));
}

// Ctrl+C copies the values, not the marks, quoted as spreadsheets read a pasted
// cell: one that holds a tab or a line break, or starts with a quote.
TEST_F(TableModel, CtrlCCopiesTheRealValues) {
  table()->selectAll();
  QApplication::clipboard()->clear();
  table()->setFocus();
  QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
  QApplication::sendEvent(table(), &copy);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1\t1\t\"第一行\r\n第二行\"\n"
                                                              "2\t2\t\"a\nb\rc\"\n"
                                                              "3\t3\t\"x\ty\"\n"
                                                              "4\t4\t5\" 软盘"));
}

// The separator box takes its value when confirmed, by Enter or by leaving it.
TEST_F(TableModel, TheSeparatorBoxRebuildsTheTableWhenConfirmed) {
  auto* box = program_.control<QLineEdit>(Control::编辑框_分隔符);
  EXPECT_EQ(box->text(), QStringLiteral(","));
  box->setText(QStringLiteral("Tab"));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(box, &enter);
  ASSERT_TRUE(wait_until([&] { return model()->columnCount() == 2; }));
  EXPECT_EQ(box->text(), QStringLiteral("\\t"));

  box->setText(QStringLiteral(","));
  QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(box, &leave);
  ASSERT_TRUE(wait_until([&] { return model()->columnCount() == 3; }));
  EXPECT_EQ(model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("备注"));
}

}  // namespace
}  // namespace tarnlow::testing
