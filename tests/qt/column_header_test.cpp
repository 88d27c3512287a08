/*
 * Drives the results table's column header in the Qt window with synthetic mouse, key and
 * context-menu events, and checks sorting, the sort indicator, copying, column statistics and the
 * status-bar totals. The checks run against a fixture of 45 city rows. The fixture's SetUp opens
 * the file through the open dialog before each test body runs. Sorting runs as column work, so
 * checks on sorted rows poll with wait_until instead of reading the model at once.
 */
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>

#include "base/document_state.h"
#include "qt_program.h"

namespace tarnlow::testing {
namespace {

class ColumnHeader : public ::testing::Test {
 protected:
  void SetUp() override { program.open_with_dialog(fixture_path("utf8_cities.csv")); }

  QTableView* table() { return program.control<QTableView>(Control::超级列表框); }
  QHeaderView* header() { return table()->horizontalHeader(); }
  QString cell(int row, int column) { return table()->model()->index(row, column).data().toString(); }
  // Returns the centre of a section in header viewport coordinates: its viewport offset plus half
  // its size across, and half the header's height down.
  QPoint middle_of(int section) {
    return {header()->sectionViewportPosition(section) + header()->sectionSize(section) / 2, header()->height() / 2};
  }
  // A left click on the section, as the platform delivers one.
  void click(int section) {
    const QPointF at = middle_of(section);
    // Sends a press and then a release. The press carries LeftButton in its buttons and the
    // release carries none, so the viewport sees one complete click.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, at, header()->viewport()->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(header()->viewport(), &event);
    }
  }
  // The rows are sorted and shown when no column work runs and the first row is this.
  bool sorted_with_first(const QString& id) {
    // The idle check is needed because id 1 is already first in file order before any sort has
    // run. Checking the first cell alone could pass before the ascending sort finishes.
    return wait_until([&] { return !document().column_work.running && cell(0, 0) == id; });
  }

  QtProgram program;
};

TEST_F(ColumnHeader, ClicksSortAndTheIndicatorShowsTheOrder) {
  // 人口（万） grows with 编号: ascending keeps file order, descending turns it round.
  click(3);
  ASSERT_TRUE(sorted_with_first(QStringLiteral("1")));
  EXPECT_TRUE(header()->isSortIndicatorShown());
  EXPECT_EQ(header()->sortIndicatorSection(), 3);
  EXPECT_EQ(header()->sortIndicatorOrder(), Qt::AscendingOrder);
  click(3);
  ASSERT_TRUE(sorted_with_first(QStringLiteral("45")));
  EXPECT_EQ(header()->sortIndicatorSection(), 3);
  EXPECT_EQ(header()->sortIndicatorOrder(), Qt::DescendingOrder);

  // "[ID]" does not sort, though the header would turn its indicator on the click.
  click(0);
  EXPECT_EQ(header()->sortIndicatorSection(), 3);
  EXPECT_EQ(header()->sortIndicatorOrder(), Qt::DescendingOrder);

  // Ctrl+C copies the cells in the order shown.
  table()->selectionModel()->select(QItemSelection(table()->model()->index(0, 0), table()->model()->index(1, 0)),
                                    QItemSelectionModel::ClearAndSelect);
  table()->setFocus();
  QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
  QApplication::sendEvent(table(), &copy);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("45\n44"));

  // A third click on the sorted section drops the sort. The rows return to file order and the
  // indicator is hidden, so clicks cycle through ascending, descending and unsorted.
  click(3);
  ASSERT_TRUE(sorted_with_first(QStringLiteral("1")));
  EXPECT_FALSE(header()->isSortIndicatorShown());
}

TEST_F(ColumnHeader, TheContextMenuShowsAColumnsStatisticsToCopy) {
  // Picks "列统计" in the menu once it is up.
  QString offered;
  // The sendEvent below returns only after the menu has closed, so a 5 ms timer answers it. The
  // timer polls for the active popup and skips ticks until the menu has actions. It then stops
  // itself, records the first action's text and presses Return on that action.
  QTimer pick;
  QObject::connect(&pick, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr || menu->actions().isEmpty()) return;
    pick.stop();
    offered = menu->actions().constFirst()->text();
    menu->setActiveAction(menu->actions().constFirst());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(menu, &enter);
  });
  pick.start(5);
  const QPoint at = middle_of(3);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, header()->viewport()->mapToGlobal(at));
  QApplication::sendEvent(header()->viewport(), &event);
  EXPECT_EQ(offered, QStringLiteral("列统计"));

  ASSERT_TRUE(wait_until([&] {
    return program.toolkit().statistics_dialog() != nullptr && program.toolkit().statistics_dialog()->isVisible();
  }));
  StatisticsDialog* dialog = program.toolkit().statistics_dialog();
  // 107 to 415 in steps of 7: the sum is 45 × 261.
  const QString text = dialog->text();
  // Worked: 45 values starting at 107 in steps of 7 end at 107 + 44 × 7 = 415. Their mean is (107
  // + 415) / 2 = 261, shown with two decimals.
  EXPECT_TRUE(text.startsWith(QStringLiteral("列统计：人口（万）\n行数：45\n"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("\n求和：11745\n平均值：261.00\n最小值：107\n最大值：415\n")))
      << text.toStdString();
  auto* copy = dialog->findChild<QAbstractButton*>(QStringLiteral("copy"));
  ASSERT_NE(copy, nullptr);
  QApplication::clipboard()->clear();
  copy->click();
  EXPECT_EQ(QApplication::clipboard()->text(), text);
}

TEST_F(ColumnHeader, SelectedNumbersAreTotalledInTheStatusBar) {
  const QString loaded = program.window().status_part(0)->text();
  auto* model = table()->model();
  table()->selectionModel()->select(QItemSelection(model->index(0, 3), model->index(2, 3)),
                                    QItemSelectionModel::ClearAndSelect);
  // Rows 0 to 2 of column 3 hold 107, 114 and 121. That gives a count of 3, a sum of 342 and a
  // mean of 342 / 3 = 114.00.
  EXPECT_EQ(program.window().status_part(0)->text(), QStringLiteral("计数：3  求和：342  平均：114.00"));
  table()->selectionModel()->select(model->index(0, 3), QItemSelectionModel::ClearAndSelect);
  // Once only one cell is selected, no total is shown and the first status part goes back to its
  // text after loading.
  EXPECT_EQ(program.window().status_part(0)->text(), loaded);
}

}  // namespace
}  // namespace tarnlow::testing
