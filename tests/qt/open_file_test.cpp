#include <filesystem>
#include <ostream>

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QLineEdit>
#include <QPixmap>
#include <QTableView>

#include "base/document_state.h"
#include "base/text_conversion.h"
#include "qt_program.h"

namespace tarnlow::testing {
namespace {

QString cell_shown(QtProgram& program, int row, int column) {
  const QAbstractItemModel* model = program.control<QTableView>(Control::超级列表框)->model();
  return model->data(model->index(row, column)).toString();
}

// Both encodings of the same small table of Chinese city names; the GBK file
// was written from the UTF-8 one by Python's "gbk" codec, with CR LF line ends.
struct ChineseFile {
  const char* name;
  const char* encoding_label;
  int pages;
};

void PrintTo(const ChineseFile& file, std::ostream* out) { *out << file.name; }

class OpeningAFile : public ::testing::TestWithParam<ChineseFile> {
 protected:
  QtProgram program;
};

TEST_P(OpeningAFile, ThroughTheDialogShowsItsChineseRowsAndPages) {
  const ChineseFile& file = GetParam();
  program.open_with_dialog(fixture_path(file.name));

  EXPECT_EQ(program.window().windowTitle(),
            QStringLiteral("Tarnlow V2.3.1    当前文件：<") + QString::fromUtf8(file.name) + QStringLiteral(">"));
  EXPECT_EQ(program.text_of(Control::标签_编码), QString::fromUtf8(file.encoding_label));
  const auto* view = program.control<QTableView>(Control::超级列表框);
  ASSERT_EQ(view->model()->columnCount(), 5);
  EXPECT_EQ(view->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("城市"));
  EXPECT_EQ(view->model()->rowCount(), 20);
  EXPECT_EQ(cell_shown(program, 0, 2), QStringLiteral("北京"));
  EXPECT_EQ(cell_shown(program, 4, 4), QStringLiteral("沿海, 港口"));
  EXPECT_EQ(program.text_of(Control::编辑框_页码), QStringLiteral("1"));
  EXPECT_TRUE(program.text_of(Control::编辑框_预览).startsWith(QStringLiteral("编号,城市")));
  EXPECT_TRUE(program.window().control(Control::按钮_筛选)->isEnabled());

  // A click on a page button after the load reaches its handler.
  program.control<QAbstractButton>(Control::按钮_尾页)->click();
  // The view hears of the page's rows once events are dispatched.
  const QString first_row_of_last_page = QString::number((file.pages - 1) * 20 + 1);
  EXPECT_TRUE(wait_until([&] { return cell_shown(program, 0, 0) == first_row_of_last_page; }));
  EXPECT_EQ(program.text_of(Control::编辑框_页码), QString::number(file.pages));
}

INSTANTIATE_TEST_SUITE_P(ChineseFiles, OpeningAFile,
                         ::testing::Values(ChineseFile{"utf8_cities.csv", "当前文档的编码被识别为<Utf-8>", 3},
                                           ChineseFile{"gbk_cities.csv", "当前文档的编码被识别为<Ansi>", 2}),
                         [](const ::testing::TestParamInfo<ChineseFile>& info) {
                           return std::string(info.param.name).substr(0, std::string(info.param.name).find('.'));
                         });

TEST(OpeningOptions, ARadioButtonClickReloadsTheFileInItsEncoding) {
  QtProgram program;
  program.open_with_dialog(fixture_path("utf8_cities.csv"));
  program.control<QAbstractButton>(Control::单选框_ansi)->click();
  ASSERT_TRUE(wait_until(document_idle));

  EXPECT_EQ(program.text_of(Control::标签_编码), QStringLiteral("当前文档的编码被识别为<Ansi>"));
  EXPECT_TRUE(program.toolkit().is_checked(Control::单选框_ansi));
  EXPECT_FALSE(program.toolkit().is_checked(Control::单选框_utf8));
  // The UTF-8 bytes of 北京, E5 8C 97 E4 BA AC, read as code page 936: E5 8C is 鍖,
  // 97 E4 is 椾 and BA AC is 含.
  EXPECT_EQ(cell_shown(program, 0, 2), QStringLiteral("鍖椾含"));
}

TEST(OpeningOptions, WithPreviewOnlyCheckedShowsTheHeadOnThePreviewPage) {
  QtProgram program;
  program.control<QAbstractButton>(Control::选择框_仅预览)->click();
  ASSERT_TRUE(program.toolkit().is_checked(Control::选择框_仅预览));
  ModalAnswer answer(choose_file(fixture_path("gbk_cities.csv")));
  program.window().toolbar()->actions().constFirst()->trigger();
  ASSERT_TRUE(answer.answered());

  EXPECT_EQ(program.window().tabs()->currentIndex(), 1);
  EXPECT_TRUE(program.window().control(Control::编辑框_预览)->isVisible());
  EXPECT_FALSE(program.window().control(Control::超级列表框)->isVisible());
  EXPECT_TRUE(program.text_of(Control::编辑框_预览).startsWith(QStringLiteral("编号,城市")));
  EXPECT_EQ(program.text_of(Control::标签_总页数), QStringLiteral("本文档共 26 行"));
}

// Both files in turn: the second replaces all of the first in the window, and the
// window as the user sees it afterwards is written out for a look by eye, where
// the Chinese texts of the form and of the file must render.
TEST(MainWindowScreenshot, AfterOpeningAGbkFileAndThenAUtf8File) {
  QtProgram program;
  program.open_with_dialog(fixture_path("gbk_cities.csv"));
  program.open_with_dialog(fixture_path("utf8_cities.csv"));
  // The GBK file has 25 data rows; its columns and its totals must all be gone.
  EXPECT_EQ(program.control<QTableView>(Control::超级列表框)->model()->columnCount(), 5);
  EXPECT_EQ(program.text_of(Control::标签_总页数), QStringLiteral("/3页,共45行(除标题行),以及4个字段"));
  EXPECT_EQ(program.text_of(Control::标签_编码), QStringLiteral("当前文档的编码被识别为<Utf-8>"));

  std::filesystem::create_directories(TARNLOW_SCREENSHOT_DIR);
  const QPixmap shot = program.window().grab();
  EXPECT_EQ(shot.size(), QSize(614, 526));
  EXPECT_TRUE(shot.save(QStringLiteral(TARNLOW_SCREENSHOT_DIR "/main-window.png")));
}

}  // namespace
}  // namespace tarnlow::testing
