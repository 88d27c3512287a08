#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabBar>
#include <gtest/gtest.h>

#include "base/text_conversion.h"
#include "qt_program.h"
#include "front/qt/form_fonts.h"

namespace tarnlow::testing {
namespace {

QRect rect_of(const Rect& place) { return {place.left, place.top, place.width, place.height}; }

class MainWindowForm : public ::testing::Test {
 protected:
  QtProgram program;
};

TEST_F(MainWindowForm, EveryControlHasItsParentPlaceTextAndState) {
  for (const ControlSpec& spec : form_controls()) {
    SCOPED_TRACE(std::string(spec.name));
    QWidget* widget = program.window().control(spec.id);
    const bool faceless = spec.kind == ControlKind::timer || spec.kind == ControlKind::file_dialog;
    ASSERT_EQ(widget == nullptr, faceless);
    if (faceless || spec.id == Control::主窗口) continue;

    EXPECT_EQ(widget->parentWidget(), program.window().control(spec.parent));
    if (spec.kind == ControlKind::toolbar) {
      // As tall as its button needs; the rest of its place is the form's.
      const QRect place = widget->geometry();
      EXPECT_EQ(place.topLeft(), rect_of(spec.place).topLeft());
      EXPECT_EQ(place.width(), spec.place.width);
      EXPECT_GE(place.height(), spec.place.height);
    } else {
      EXPECT_EQ(widget->geometry(), rect_of(spec.place));
    }
    EXPECT_EQ(program.toolkit().get_text(spec.id), std::string(spec.text));
    EXPECT_EQ(widget->isEnabled(), spec.enabled);
    // The first page is current, so only its children show.
    const bool shown = spec.visible && spec.tab_page <= 0;
    EXPECT_EQ(widget->isVisible(), shown);
  }
}

TEST_F(MainWindowForm, ControlsAskForTheFormsFontsWithAChineseFallback) {
  for (const ControlSpec& spec : form_controls()) {
    if (!spec.font) continue;
    SCOPED_TRACE(std::string(spec.name));
    const QFont font = program.window().control(spec.id)->font();
    const QString face = spec.font->face != nullptr ? QString::fromUtf8(spec.font->face) : QApplication::font().family();
    EXPECT_EQ(font.families(), QStringList({face, QString::fromUtf8(kFallbackCjkFace)}));
    EXPECT_EQ(font.pixelSize(), spec.font->pixel_height);
    EXPECT_EQ(font.weight(), spec.font->weight);
    EXPECT_EQ(font.italic(), spec.font->italic);
    // A face the system lacks gives way to the Chinese face, not to one without Chinese glyphs.
    const QString used = QFontInfo(font).family();
    EXPECT_TRUE(used == face || used == QString::fromUtf8(kFallbackCjkFace)) << used.toStdString();
  }
}

TEST_F(MainWindowForm, WindowHasItsCaptionPositionAndClientSize) {
  MainWindow& window = program.window();
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Tarnlow  V2.3.1"));
  EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(kWindowOuterPlace.left, kWindowOuterPlace.top));
  EXPECT_EQ(window.size(), QSize(614, 526));
  EXPECT_TRUE(window.isVisible());
}

TEST_F(MainWindowForm, ToolbarHasTheOpenButtonWithA32PixelPictureAboveTheTabs) {
  QToolBar* toolbar = program.window().toolbar();
  ASSERT_EQ(toolbar->actions().size(), 1);
  const QAction* open = toolbar->actions().constFirst();
  EXPECT_EQ(open->text(), QStringLiteral("打开CSV文件"));
  EXPECT_EQ(open->icon().pixmap(32, 32).size(), QSize(32, 32));
  EXPECT_EQ(toolbar->iconSize(), QSize(32, 32));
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
  const QRect headers = bar->tabRect(bar->count() - 1).translated(bar->pos());
  for (Control in_header_row : {Control::标签_编码, Control::标签_草稿注释1}) {
    const QRect label = program.window().control(in_header_row)->geometry();
    EXPECT_GT(label.left(), headers.right());
    EXPECT_LT(label.top(), headers.bottom());
  }

  program.toolkit().set_current_tab(1);
  EXPECT_EQ(tabs->currentIndex(), 1);
  for (const ControlSpec& spec : form_controls()) {
    if (spec.parent != Control::选择夹) continue;
    SCOPED_TRACE(std::string(spec.name));
    EXPECT_EQ(program.window().control(spec.id)->isVisible(), spec.tab_page == 1);
  }
}

TEST_F(MainWindowForm, EditBoxesHaveTheirStyles) {
  auto* page_box = program.control<QLineEdit>(Control::编辑框_页码);
  EXPECT_FALSE(page_box->isEnabled());
  EXPECT_EQ(page_box->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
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
  EXPECT_EQ(items, QStringList({"包含", "=", ">", "<", "≥", "≤"}));
  EXPECT_EQ(operators->currentIndex(), 0);
  EXPECT_FALSE(operators->isEditable());

  auto* fields = program.control<QComboBox>(Control::组合框_字段);
  EXPECT_EQ(fields->count(), 0);
  EXPECT_EQ(fields->currentIndex(), -1);
  EXPECT_FALSE(fields->isEditable());
}

TEST_F(MainWindowForm, BottomBandHasTheProgressBarAndTwoStatusParts) {
  auto* progress = program.control<QProgressBar>(Control::进度条);
  EXPECT_EQ(progress->minimum(), 0);
  EXPECT_EQ(progress->maximum(), 100);
  EXPECT_EQ(progress->value(), 0);

  auto* status = program.control<QStatusBar>(Control::状态条);
  EXPECT_EQ(status->geometry().bottom(), program.window().height() - 1);
  EXPECT_EQ(program.window().status_part(0)->width(), 435);
  EXPECT_EQ(program.window().status_part(1)->width(), 178);
  EXPECT_TRUE(program.window().status_part(0)->text().isEmpty());
  EXPECT_EQ(program.window().status_part(1)->text(), to_qstring(kCreditLine));
  EXPECT_TRUE(program.window().status_part(1)->font().bold());
}

TEST_F(MainWindowForm, OnlyTheCreditTimerRunsAtStart) {
  const auto* credit = program.toolkit().findChild<QTimer*>(QStringLiteral("时钟_版权"));
  const auto* progress = program.toolkit().findChild<QTimer*>(QStringLiteral("时钟"));
  ASSERT_NE(credit, nullptr);
  ASSERT_NE(progress, nullptr);
  EXPECT_TRUE(credit->isActive());
  EXPECT_EQ(credit->interval(), kCreditTimerPeriodMs);
  EXPECT_FALSE(progress->isActive());
}

}  // namespace
}  // namespace tarnlow::testing
