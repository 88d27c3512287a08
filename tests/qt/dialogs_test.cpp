/*
 * Checks how the Qt toolkit turns the program's dialog requests into Qt dialogs. qt_name_filter is
 * tested on its own; message boxes and the open-file dialog are shown through program.toolkit(). A
 * modal dialog blocks the call that shows it. Each test therefore first sets up a ModalAnswer,
 * whose callback receives the dialog as a QWidget, records what it shows and closes it. answered()
 * then confirms that the callback ran.
 */
#include <fstream>

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>

#include "base/text_conversion.h"
#include "front/qt/dialogs.h"
#include "qt_program.h"

namespace tarnlow::testing {
namespace {

TEST(NameFilter, BarSeparatedFiltersBecomeQtFilters) {
  struct Case {
    const char* name;
    const char* filter;
    const char* expected;
  };
  // Each description|patterns pair becomes "description (patterns)", with semicolons between
  // patterns turned into spaces. Pairs are joined with ";;", and a description with no patterns
  // yields an empty filter.
  const Case cases[] = {
      {"the program's filter", "CSV或类似格式的TXT文件|*.csv;*.txt", "CSV或类似格式的TXT文件 (*.csv *.txt)"},
      {"one pattern", "Text|*.txt", "Text (*.txt)"},
      {"two pairs", "CSV|*.csv|All|*.*", "CSV (*.csv);;All (*.*)"},
      {"a description without patterns", "CSV", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(qt_name_filter(QString::fromUtf8(c.filter)), QString::fromUtf8(c.expected));
  }
}

class Dialogs : public ::testing::Test {
 protected:
  QtProgram program;
};

TEST_F(Dialogs, MessageBoxAnswersOkOrCancelAndShowsTheTextOverItsLines) {
  struct Case {
    const char* name;
    MessageButtons buttons;
    QMessageBox::StandardButton pressed;  // NoButton: closed without a button
    MessageResult expected;
  };
  const Case cases[] = {
      {"OK alone", MessageButtons::ok, QMessageBox::Ok, MessageResult::ok},
      {"OK of two", MessageButtons::ok_cancel, QMessageBox::Ok, MessageResult::ok},
      {"Cancel", MessageButtons::ok_cancel, QMessageBox::Cancel, MessageResult::cancel},
      {"closed", MessageButtons::ok_cancel, QMessageBox::NoButton, MessageResult::cancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons;
    ModalAnswer answer([&](QWidget& dialog) {
      auto& box = dynamic_cast<QMessageBox&>(dialog);
      caption = box.windowTitle();
      text = box.text();
      buttons = box.standardButtons();
      // NoButton stands for closing the box without pressing a button. reject() must then count as
      // cancel, even for the two-button box.
      if (c.pressed == QMessageBox::NoButton) {
        box.reject();
      } else {
        box.button(c.pressed)->click();
      }
    });
    const MessageResult result = program.toolkit().show_message(std::string("请先指定分隔符\r\n第二行"), c.buttons);
    ASSERT_TRUE(answer.answered());
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(caption, QStringLiteral("信息："));
    // The program's \r\n line break is shown as a single \n.
    EXPECT_EQ(text, QStringLiteral("请先指定分隔符\n第二行"));
    EXPECT_EQ(buttons.testFlag(QMessageBox::Cancel), c.buttons == MessageButtons::ok_cancel);
  }
}

class OpenFileDialog : public Dialogs {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    chosen = folder.filePath(QStringLiteral("城市.csv"));
    std::ofstream(chosen.toStdString()) << "a,b\n";
  }

  // The answer is installed before choose_open_file is called, because the dialog only exists
  // inside that call. The callback records the starting folder and the filters before the given
  // answer closes the dialog.
  std::string choose(std::string_view initial_folder, ModalAnswer::Answer answer) {
    ModalAnswer answering([&](QWidget& dialog) {
      auto& file_dialog = dynamic_cast<QFileDialog&>(dialog);
      started_in = file_dialog.directory().absolutePath();
      filters = file_dialog.nameFilters();
      answer(dialog);
    });
    std::string path =
        program.toolkit().choose_open_file(std::string("CSV或类似格式的TXT文件|*.csv;*.txt"), initial_folder);
    EXPECT_TRUE(answering.answered());
    return path;
  }

  QTemporaryDir folder;
  QString chosen;
  QString started_in;
  QStringList filters;
};

TEST_F(OpenFileDialog, GivesTheChosenPathAsCodePage936) {
  const std::string path = choose("d:\\", choose_file(chosen.toStdString()));
  EXPECT_EQ(path, std::string(chosen.toStdString()));
  EXPECT_EQ(filters, QStringList({QStringLiteral("CSV或类似格式的TXT文件 (*.csv *.txt)")}));
}

TEST_F(OpenFileDialog, GivesNothingWhenCancelled) { EXPECT_EQ(choose("d:\\", cancel_dialog()), ""); }

TEST_F(OpenFileDialog, StartsInTheGivenFolderOrElseAtHome) {
  choose("d:\\", cancel_dialog());
  EXPECT_EQ(started_in, QDir::home().absolutePath());
  choose(to_utf8(folder.path()), cancel_dialog());
  EXPECT_EQ(started_in, QDir(folder.path()).absolutePath());
}

TEST_F(OpenFileDialog, ToolbarButtonOpensItAndCancellingKeepsTheWindowAsItWas) {
  ModalAnswer answer([](QWidget& dialog) {
    EXPECT_NE(qobject_cast<QFileDialog*>(&dialog), nullptr);
    cancel_dialog()(dialog);
  });
  // Triggering the toolbar's first action opens the file dialog. After cancelling, the caption
  // keeps its no-file form, with two spaces.
  program.window().toolbar()->actions().constFirst()->trigger();
  EXPECT_TRUE(answer.answered());
  EXPECT_EQ(program.window().windowTitle(), QStringLiteral("Tarnlow  V2.3.1"));
}

}  // namespace
}  // namespace tarnlow::testing
