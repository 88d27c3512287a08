/*
 * Checks how key presses and mouse selections reach the program. key_of is tested on its own,
 * mapping a Qt key press to one of the program's keys. The fixture then opens the 45-row city file
 * and sends keys to named controls, first giving each control focus as the platform would. Paging,
 * the page box, filtering and copying are checked through what the window shows. Model updates
 * land only when events are dispatched, so first_id_becomes polls.
 */
#include <string>

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTableView>

#include "front/qt/key_translation.h"
#include "qt_program.h"

namespace tarnlow::testing {
namespace {

TEST(KeyOfAPress, IsOneOfTheProgramsKeysOnlyWithItsOwnModifiers) {
  struct Case {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    Key expected;
  };
  // The cases fix the rule. The keypad flag is ignored, any other extra modifier such as Shift
  // turns the key into other, and Ctrl+C is not one of the program's keys.
  const Case cases[] = {
      {"Return", Qt::Key_Return, Qt::NoModifier, Key::enter},
      {"the keypad's Enter", Qt::Key_Enter, Qt::KeypadModifier, Key::enter},
      {"Shift+Return", Qt::Key_Return, Qt::ShiftModifier, Key::other},
      {"Ctrl+O", Qt::Key_O, Qt::ControlModifier, Key::ctrl_o},
      {"O alone", Qt::Key_O, Qt::NoModifier, Key::other},
      {"Ctrl+PageDown", Qt::Key_PageDown, Qt::ControlModifier, Key::ctrl_page_down},
      {"Ctrl+PageUp on the keypad", Qt::Key_PageUp, Qt::ControlModifier | Qt::KeypadModifier, Key::ctrl_page_up},
      {"PageDown alone", Qt::Key_PageDown, Qt::NoModifier, Key::other},
      {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, Key::ctrl_home},
      {"Ctrl+Shift+End", Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier, Key::other},
      {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, Key::ctrl_end},
      {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, Key::other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(key_of(QKeyEvent(QEvent::KeyPress, c.key, c.modifiers)), c.expected);
  }
}

class KeysAndClipboard : public ::testing::Test {
 protected:
  void SetUp() override { program.open_with_dialog(fixture_path("utf8_cities.csv")); }

  // A key pressed while `control` has the focus, delivered as the platform would.
  void press(Control control, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    QWidget* widget = program.window().control(control);
    widget->setFocus();
    // The assertion makes sure the key really goes to the named control. If focus had not moved,
    // the routing under test would not be exercised.
    ASSERT_EQ(program.window().focusWidget(), widget);
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &event);
  }
  QTableView* table() { return program.control<QTableView>(Control::超级列表框); }
  QString page_box() { return program.control<QLineEdit>(Control::编辑框_页码)->text(); }
  // The view hears of new rows at the next dispatch of events.
  bool first_id_becomes(const QString& id) {
    return wait_until([&] { return table()->model()->index(0, 0).data().toString() == id; });
  }

  QtProgram program;
};

TEST_F(KeysAndClipboard, PageKeysAndTheirButtonsReachTheProgramFromTheFocusedControl) {
  press(Control::超级列表框, Qt::Key_PageDown, Qt::ControlModifier);
  // Pages hold 20 rows, so page 2 starts at id 21. 45 rows make 3 pages, so the Ctrl+End below
  // lands on page 3.
  EXPECT_EQ(page_box(), QStringLiteral("2"));
  EXPECT_TRUE(first_id_becomes(QStringLiteral("21")));
  // A line edit would take Ctrl+End and Ctrl+Home for its cursor.
  press(Control::编辑框_分隔符, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(page_box(), QStringLiteral("3"));
  press(Control::编辑框_值, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(page_box(), QStringLiteral("1"));
  EXPECT_TRUE(first_id_becomes(QStringLiteral("1")));
}

TEST_F(KeysAndClipboard, ThePageBoxTakesATypedPageAndEnter) {
  auto* box = program.control<QLineEdit>(Control::编辑框_页码);
  ASSERT_TRUE(box->isEnabled());
  // Selecting the whole box makes the typed 2 replace the current page number.
  box->selectAll();
  // Keys the program does not act on reach the box as they would without it.
  press(Control::编辑框_页码, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"));
  EXPECT_EQ(box->text(), QStringLiteral("2"));
  press(Control::编辑框_页码, Qt::Key_Return);
  EXPECT_TRUE(first_id_becomes(QStringLiteral("21")));
}

TEST_F(KeysAndClipboard, EnterInTheValueBoxFilters) {
  // The filter value is set directly. Enter then starts filtering, and the result arrives in a
  // modal box that is answered with OK.
  program.control<QLineEdit>(Control::编辑框_值)->setText(QStringLiteral("4"));
  QString message;
  ModalAnswer answer([&](QWidget& dialog) {
    auto& box = dynamic_cast<QMessageBox&>(dialog);
    message = box.text();
    box.button(QMessageBox::Ok)->click();
  });
  press(Control::编辑框_值, Qt::Key_Return);
  ASSERT_TRUE(answer.answered());
  // 编号 containing "4": rows 4, 14, 24, 34, 40 to 45.
  EXPECT_EQ(message, QStringLiteral("筛选结束,共找到 10 个结果"));
}

TEST_F(KeysAndClipboard, CtrlCCopiesTheCellsSelectedWithTheMouseShiftAndCtrl) {
  QTableView* view = table();
  auto click = [view](int row, int column, Qt::KeyboardModifiers modifiers) {
    const QPointF at = view->visualRect(view->model()->index(row, column)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, modifiers);
      QApplication::sendEvent(view->viewport(), &event);
    }
  };
  // A plain click selects cell (1,0), and Shift+click extends that to rows 1–2 and columns 0–4.
  // Ctrl+click then adds cell (4,2) on its own.
  click(1, 0, Qt::NoModifier);
  click(2, 4, Qt::ShiftModifier);
  click(4, 2, Qt::ControlModifier);
  // Clearing the clipboard first makes the check see only this copy.
  QApplication::clipboard()->clear();
  press(Control::超级列表框, Qt::Key_C, Qt::ControlModifier);
  // Cells in a row are separated by tabs and rows by newlines. The lone Ctrl-clicked cell forms
  // the last line, with no newline after it.
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("2\t2\t上海\t114\t内陆城市\n"
                                                              "3\t3\t广州\t121\t内陆城市\n"
                                                              "杭州"));
}

}  // namespace
}  // namespace tarnlow::testing
