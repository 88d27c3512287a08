/*
 * Checks how the window handles files dragged onto it. Drag-enter and drop events are sent
 * straight to the window, which passes them to the program's drop receiver. A drop can open a CSV
 * file, refuse it with a message box, or find the program still busy. drop_and_read_messages
 * answers those modal boxes in turn and collects their texts. The last tests cover the receiver's
 * registration state: it changes when the window is closed, either directly or from inside the
 * message loop.
 */
#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>
#include <QApplication>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include "app/file_drop_receiver.h"
#include "app/program.h"
#include "base/document_state.h"
#include "base/text_conversion.h"
#include "qt_program.h"

namespace tarnlow::testing {
namespace {

std::unique_ptr<QMimeData> urls_of(const QList<QUrl>& urls) {
  auto mime = std::make_unique<QMimeData>();
  mime->setUrls(urls);
  return mime;
}

std::unique_ptr<QMimeData> files(std::initializer_list<std::string> paths) {
  QList<QUrl> urls;
  for (const std::string& path : paths) urls.append(QUrl::fromLocalFile(QString::fromStdString(path)));
  return urls_of(urls);
}

class DroppingFiles : public ::testing::Test {
 protected:
  QWidget& window() { return program.window(); }

  // True when the window takes the drag.
  bool drag_enter(const QMimeData& mime) {
    QDragEnterEvent enter(QPoint(300, 200), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&window(), &enter);
    return enter.isAccepted();
  }

  // A drop comes after the drag has entered the window, as the platform delivers it.
  bool drop(const QMimeData& mime) {
    // The enter goes first, so the drag is accepted before the drop arrives. Its result is ignored
    // here, and only the drop's own acceptance is returned.
    drag_enter(mime);
    QDropEvent drop(QPointF(300, 200), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&window(), &drop);
    return drop.isAccepted();
  }

  // Drops the files while answering the message boxes the drop shows, in order.
  QStringList drop_and_read_messages(const QMimeData& mime, int messages) {
    QStringList texts;
    std::vector<std::unique_ptr<ModalAnswer>> answers;
    // Each box that is read installs the next answer before accepting, so at most `messages` boxes
    // are answered. The answers vector keeps every ModalAnswer alive until the drop returns. The
    // lambda reaches itself through the captured read_and_close.
    std::function<void(QWidget&)> read_and_close = [&](QWidget& dialog) {
      auto& box = dynamic_cast<QMessageBox&>(dialog);
      texts.append(box.text());
      if (texts.size() < messages) answers.push_back(std::make_unique<ModalAnswer>(read_and_close));
      box.accept();
    };
    answers.push_back(std::make_unique<ModalAnswer>(read_and_close));
    EXPECT_TRUE(drop(mime));
    return texts;
  }

  QString caption_for(const QString& name) {
    // The caption once a file is loaded. It differs from the empty caption, which is the name and
    // version with two spaces.
    return QStringLiteral("Tarnlow V2.3.1    当前文件：<") + name + QStringLiteral(">");
  }

  QtProgram program;
};

TEST_F(DroppingFiles, ADroppedCsvFileIsOpened) {
  const auto mime = files({fixture_path("utf8_cities.csv")});
  EXPECT_TRUE(drop(*mime));
  EXPECT_EQ(window().windowTitle(), caption_for(QStringLiteral("utf8_cities.csv")));
  EXPECT_EQ(document().file_path, fixture_path("utf8_cities.csv"));
  // The drop returns with the load started, so the test waits for the document to go idle before
  // the fixture ends.
  EXPECT_TRUE(wait_until(document_idle));
}

TEST_F(DroppingFiles, DragsWithoutUrlsAreNotTaken) {
  QMimeData text;
  text.setText(QStringLiteral("编号,城市"));
  // Text with no URLs is refused at the enter and again at the drop, and nothing is opened.
  EXPECT_FALSE(drag_enter(text));
  EXPECT_FALSE(drop(text));
  EXPECT_EQ(window().windowTitle(), QStringLiteral("Tarnlow  V2.3.1"));
}

TEST_F(DroppingFiles, FilesOfOtherTypesAreRefusedWithAMessage) {
  const QString wrong_type = QStringLiteral("文件类型错误，请选择以<csv>或<txt>为扩展名的文件");
  struct Case {
    const char* name;
    QUrl url;
  };
  // Only lower-case csv and txt local files are taken. DATA.CSV, a name without an extension and a
  // web URL each bring exactly one wrong-type box.
  const Case cases[] = {
      {"upper-case extension", QUrl::fromLocalFile(QStringLiteral("/tmp/DATA.CSV"))},
      {"no extension", QUrl::fromLocalFile(QStringLiteral("/tmp/notes"))},
      {"a web address", QUrl(QStringLiteral("https://example.org/list"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(drop_and_read_messages(*urls_of({c.url}), 1), QStringList({wrong_type}));
  }
  EXPECT_EQ(window().windowTitle(), QStringLiteral("Tarnlow  V2.3.1"));
}

// The first file starts a load; the one after it finds the program busy.
TEST_F(DroppingFiles, FilesOfOneDropAreOfferedInOrder) {
  const auto mime = files({fixture_path("gbk_cities.csv"), fixture_path("utf8_cities.csv")});
  // Only one box appears. The first file starts loading and the second finds that load running, so
  // the caption names the first file.
  const QStringList messages = drop_and_read_messages(*mime, 1);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages.front().startsWith(QStringLiteral("当前文件尚未加载完毕")));
  EXPECT_EQ(window().windowTitle(), caption_for(QStringLiteral("gbk_cities.csv")));
  EXPECT_TRUE(wait_until(document_idle));
}

TEST_F(DroppingFiles, LongPathsArriveWhole) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  std::filesystem::path path = root.path().toStdString();
  // Five folders of 200 letters each push the path past 1000 bytes, as asserted below. The drop
  // must still deliver the whole path.
  for (char letter : {'a', 'b', 'c', 'd', 'e'}) path /= std::string(200, letter);
  std::filesystem::create_directories(path);
  path /= "城市.csv";
  std::filesystem::copy_file(fixture_path("gbk_cities.csv"), path);
  ASSERT_GT(path.native().size(), 1000u);

  EXPECT_TRUE(drop(*files({path.native()})));
  EXPECT_EQ(document().file_path, std::string(path.native()));
  EXPECT_EQ(window().windowTitle(), caption_for(QStringLiteral("城市.csv")));
  EXPECT_TRUE(wait_until(document_idle));
}

TEST_F(DroppingFiles, ClosingTheWindowUnregistersTheReceiver) {
  EXPECT_EQ(drop_receiver().state(), FileDropReceiver::State::registered);
  // The close passes through the receiver to the window itself.
  window().close();
  EXPECT_FALSE(window().isVisible());
  // After the close, the receiver is unregistered, so later drags are refused and the caption
  // stays unchanged.
  EXPECT_EQ(drop_receiver().state(), FileDropReceiver::State::unregistered);

  const auto mime = files({fixture_path("utf8_cities.csv")});
  EXPECT_FALSE(drag_enter(*mime));
  EXPECT_FALSE(drop(*mime));
  EXPECT_EQ(window().windowTitle(), QStringLiteral("Tarnlow  V2.3.1"));
}

TEST_F(DroppingFiles, MessageLoopEndsWhenTheWindowCloses) {
  // A single-shot with a 0 interval only queues the close, so it fires once run_message_loop
  // dispatches events. The loop returning at all shows that the close ends it.
  QTimer::singleShot(0, &window(), &QWidget::close);
  program.toolkit().run_message_loop();
  EXPECT_EQ(drop_receiver().state(), FileDropReceiver::State::unregistered);
}

}  // namespace
}  // namespace tarnlow::testing
