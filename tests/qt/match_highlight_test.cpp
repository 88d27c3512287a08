#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>

#include "front/qt/match_highlight_delegate.h"
#include "qt_program.h"

namespace tarnlow::testing {
namespace {

// The columns of the pixels of a cell that show the match background; nothing
// when none does.
struct PixelColumns {
  int left;
  int right;
};
std::optional<PixelColumns> highlighted_columns(const QImage& image, const QRect& cell) {
  std::optional<PixelColumns> found;
  for (int y = cell.top(); y <= cell.bottom(); ++y) {
    for (int x = cell.left(); x <= cell.right(); ++x) {
      if (image.pixelColor(x, y) != MatchHighlightDelegate::kMatchBackground) continue;
      if (!found) found = PixelColumns{x, x};
      found->left = std::min(found->left, x);
      found->right = std::max(found->right, x);
    }
  }
  return found;
}

class MatchHighlight : public ::testing::Test {
 protected:
  void SetUp() override { program.open_with_dialog(fixture_path("utf8_cities.csv")); }

  // Filters with the message box answered, and paints the table.
  QImage filtered_table(int field, const QString& value) {
    program.control<QComboBox>(Control::组合框_字段)->setCurrentIndex(field);
    program.control<QLineEdit>(Control::编辑框_值)->setText(value);
    ModalAnswer answer([](QWidget& dialog) { dynamic_cast<QMessageBox&>(dialog).button(QMessageBox::Ok)->click(); });
    program.control<QPushButton>(Control::按钮_筛选)->click();
    EXPECT_TRUE(answer.answered());
    EXPECT_TRUE(wait_until([&] { return table()->model()->rowCount() > 0; }));
    return table()->viewport()->grab().toImage();
  }
  QTableView* table() { return program.control<QTableView>(Control::超级列表框); }
  QRect cell(int row, int column) { return table()->visualRect(table()->model()->index(row, column)); }

  QtProgram program;
};

// Row 1 of the fixture: 1,北京,107,内陆城市. Its 备注 matches "城市" in its
// second half only.
TEST_F(MatchHighlight, TheMatchedTextHasABackgroundOfItsOwn) {
  filtered_table(3, QStringLiteral("城市"));
  table()->horizontalHeader()->resizeSection(4, 200);
  const QImage image = table()->viewport()->grab().toImage();
  const QRect remark = cell(0, 4);
  const std::optional<PixelColumns> marked = highlighted_columns(image, remark);
  ASSERT_TRUE(marked.has_value());
  const QFontMetrics metrics(table()->font());
  EXPECT_GE(marked->left, remark.left() + metrics.horizontalAdvance(QStringLiteral("内陆")));
  EXPECT_NEAR(marked->right - marked->left + 1, metrics.horizontalAdvance(QStringLiteral("城市")), 2);
  for (const int column : {0, 1, 2, 3}) {
    SCOPED_TRACE(column);
    EXPECT_FALSE(highlighted_columns(image, cell(0, column)).has_value());
  }
}

// At the width the program gives it the cell shows "内陆…": the ellipsis stands
// for the hidden match and is marked, the text before it is not.
TEST_F(MatchHighlight, AnEllipsisStandsForTheMatchesItHides) {
  const QImage image = filtered_table(3, QStringLiteral("城市"));
  const QRect remark = cell(0, 4);
  const std::optional<PixelColumns> marked = highlighted_columns(image, remark);
  ASSERT_TRUE(marked.has_value());
  const QFontMetrics metrics(table()->font());
  EXPECT_GE(marked->left, remark.left() + metrics.horizontalAdvance(QStringLiteral("内陆")));
}

TEST_F(MatchHighlight, EveryFieldMarksEachCellThatPassed) {
  program.control<QCheckBox>(Control::选择框_所有字段)->click();
  EXPECT_FALSE(program.control<QComboBox>(Control::组合框_字段)->isEnabled());
  // Row 1 of the fixture holds "1" as its 编号 and in its 人口 107; [ID] is never marked.
  const QImage image = filtered_table(0, QStringLiteral("1"));
  EXPECT_FALSE(highlighted_columns(image, cell(0, 0)).has_value());
  EXPECT_TRUE(highlighted_columns(image, cell(0, 1)).has_value());
  EXPECT_FALSE(highlighted_columns(image, cell(0, 2)).has_value());
  EXPECT_TRUE(highlighted_columns(image, cell(0, 3)).has_value());
}

// The window with a highlighted result and the filter's boxes, written out for a
// look by eye.
TEST_F(MatchHighlight, ScreenshotOfAResult) {
  program.control<QCheckBox>(Control::选择框_所有字段)->click();
  filtered_table(0, QStringLiteral("城"));
  table()->horizontalHeader()->resizeSection(4, 120);
  std::filesystem::create_directories(TARNLOW_SCREENSHOT_DIR);
  EXPECT_TRUE(program.window().grab().save(QStringLiteral(TARNLOW_SCREENSHOT_DIR "/highlighted-result.png")));
}

}  // namespace
}  // namespace tarnlow::testing
