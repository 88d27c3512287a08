/*
 * Tests files dropped on the window, driven through the script harness, and then the receiver that
 * sits in the window's message chain. The drop tests cover which extensions open, the order of the
 * type check and the separator check, several files in one drop, a refused file among good ones,
 * and web addresses. The receiver test installs a headless toolkit, puts a counting interceptor in
 * place before the receiver, and follows the receiver from unbound through registered to
 * unregistered, checking where drops and other messages go at each stage.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/file_drop_receiver.h"
#include "front/headless/headless_toolkit.h"
#include "script_harness.h"

namespace tarnlow::testing {
namespace {

const std::string kWrongType = "文件类型错误，请选择以<csv>或<txt>为扩展名的文件";
const std::string kBusy = "当前文件尚未加载完毕，不能连续打开新文件！\r\n如要立即打开新文件，可以关闭本程序后再尝试。";
const std::string kTable = "a,b\r\n1,2\r\n";

// Only a name ending exactly in lower-case .csv or .txt opens: a.b.txt opens because only the last
// extension counts, while DATA.CSV, y.Txt and x.csv.bak are refused.
TEST(FileDrop, OnlyCsvAndTxtExtensionsOpenLetterCaseCounting) {
  struct Case {
    const char* name;
    bool opens;
  };
  // clang-format off
  const Case cases[] = {{"report.csv", true}, {"a.b.txt", true},   {"DATA.CSV", false},
                        {"notes", false},     {"x.csv.bak", false}, {"y.Txt", false}};
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    const auto path = folder.write(c.name, kTable);
    const auto dump = Script()("drop", path.string())("wait")("dump", "summary").run().dumps.at(0);
    if (c.opens) {
      EXPECT_EQ(dump["messages"], Json::array());
      EXPECT_EQ(dump["caption"], std::string("Tarnlow V2.3.1    当前文件：<") + c.name + ">");
      EXPECT_EQ(dump["table"]["row_count"], 1);
    } else {
      EXPECT_EQ(message_texts(dump), std::vector<std::string>{kWrongType});
      // A refused file leaves the base caption, which has two spaces before the version, and no
      // file path.
      EXPECT_EQ(dump["caption"], "Tarnlow  V2.3.1");
      EXPECT_EQ(dump["state"]["file_path"], "");
    }
  }
}

// The separator is emptied first, yet x.doc still gets the type message; only x.csv, which passes
// the type check, reaches the separator check, and neither file opens.
TEST(FileDrop, EmptySeparatorIsReportedOnlyAfterTheTypeCheck) {
  TemporaryFolder folder;
  const auto result = Script()("type", "编辑框_分隔符", "")("drop", folder.write("x.doc", kTable).string())(
                          "drop", folder.write("x.csv", kTable).string())("dump", "summary")
                          .run();
  EXPECT_EQ(message_texts(result.dumps.at(0)), (std::vector<std::string>{kWrongType, "请先指定分隔符"}));
  EXPECT_EQ(result.dumps.at(0)["state"]["file_path"], "");
}

// The first of the three files starts loading, so each of the other two, offered in turn, gets the
// busy message: two messages in all.
TEST(FileDrop, SeveralFilesAreOfferedInTurnAndOnlyTheFirstOpens) {
  TemporaryFolder folder;
  const auto first = folder.write("1.csv", kTable);
  const auto result = Script()("drop", first.string(), folder.write("2.csv", kTable).string(),
                               folder.write("3.txt", kTable).string())("wait")("dump", "summary")
                          .run();
  const Json& dump = result.dumps.at(0);
  EXPECT_EQ(message_texts(dump), (std::vector<std::string>{kBusy, kBusy}));
  EXPECT_EQ(dump["state"]["file_path"], first.string());
}

// bad.xls gets the type message, and good.csv, dropped after it in the same drop, still opens.
TEST(FileDrop, RefusedFileDoesNotStopTheOthers) {
  TemporaryFolder folder;
  const auto good = folder.write("good.csv", kTable);
  const auto dump = Script()("drop", folder.write("bad.xls", kTable).string(), good.string())("wait")("dump", "summary")
                        .run()
                        .dumps.at(0);
  EXPECT_EQ(message_texts(dump), std::vector<std::string>{kWrongType});
  EXPECT_EQ(dump["state"]["file_path"], good.string());
}

TEST(FileDrop, WebAddressesAreRefusedByTheTypeCheck) {
  const auto dump = Script()("drop", "https://example.org/data")("dump", "summary").run().dumps.at(0);
  EXPECT_EQ(message_texts(dump), std::vector<std::string>{kWrongType});
}

// The receiver stands in front of the window only while registered, and passes
// every message but a drop on to whatever stood there before it.
TEST(FileDropReceiver, RegistrationChainsAndUnregistersOnce) {
  HeadlessToolkit window(std::filesystem::temp_directory_path());
  install_toolkit(&window);

  // Recorder plays the interceptor that held window 1 before the receiver; it counts only messages
  // of kind other and passes every message on.
  struct Recorder final : WindowMessageInterceptor {
    int others = 0;
    MessageDisposition window_procedure(WindowHandle, const WindowMessage& message) override {
      if (message.kind == WindowMessage::Kind::other) ++others;
      return MessageDisposition::pass_on;
    }
  } previous;
  window.set_message_interceptor(1, &previous);

  // The callback lambda captures nothing, so the list it fills is static; it is cleared because a
  // static keeps its contents from any earlier run.
  static std::vector<std::string> dropped;
  dropped.clear();
  {
    FileDropReceiver receiver;
    EXPECT_EQ(receiver.state(), FileDropReceiver::State::unbound);
    receiver.register_window(1, [](std::string_view path) {
      dropped.emplace_back(path);
      return 0;
    });
    EXPECT_EQ(receiver.state(), FileDropReceiver::State::registered);
    // Both paths reach the callback in the order dropped, while the hover, which is not a drop,
    // goes on to previous and raises its count from 0 to 1.
    window.drop({"a.csv", "b.txt"});
    window.hover(Control::标签1);
    EXPECT_EQ(dropped, (std::vector<std::string>{"a.csv", "b.txt"}));
    EXPECT_EQ(previous.others, 1);

    // Once unregistered, the receiver sends a drop to no callback, so dropped keeps its two
    // entries.
    receiver.unregister_window();
    EXPECT_EQ(receiver.state(), FileDropReceiver::State::unregistered);
    window.drop({"c.csv"});
    EXPECT_EQ(dropped.size(), 2u);
    // The window has its previous interceptor back.
    window.hover(Control::标签1);
    EXPECT_EQ(previous.others, 2);
  }
  // Destroying the unregistered receiver leaves the window alone.
  window.hover(Control::标签1);
  // The third hover still reaches previous after the receiver's destructor has run.
  EXPECT_EQ(previous.others, 3);
  install_toolkit(nullptr);
}

}  // namespace
}  // namespace tarnlow::testing
