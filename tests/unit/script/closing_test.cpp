// Closing the window while work runs on other threads, and work shared with a
// helper thread. Each test has a deadline: one that can deadlock runs in a child
// process, so that a hang there fails the test instead of stalling the suite, and
// the child ends with status 0 only when every check in it held (under
// ThreadSanitizer a finding makes its status non-zero too).

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/program.h"
#include "base/document_state.h"
#include "front/headless/headless_toolkit.h"
#include "script_harness.h"
#include "script_process.h"

namespace tarnlow::testing {
namespace {

// Generous: the sanitizer builds run several times slower on a busy machine.
constexpr std::chrono::seconds kAnswerLimit{60};
constexpr unsigned kChildDeadlineSeconds = 60;
const std::string kExportName = "2024年3月5日14时7分9秒 export.csv";

// Rows "k,x" (k divisible by 3) or "k,y" under the header "id,kind": many enough
// for the filter's helper thread.
constexpr int kManyRows = 120'000;
std::string many_rows() {
  std::string text = "id,kind\r\n";
  for (int k = 1; k <= kManyRows; ++k) text += std::to_string(k) + (k % 3 == 0 ? ",x\r\n" : ",y\r\n");
  return text;
}

// Runs the scenario in a child process that an alarm ends after the deadline.
void in_child_with_deadline(const std::function<void()>& scenario) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::alarm(kChildDeadlineSeconds);
        scenario();
        // exit, not _exit: ThreadSanitizer gives its findings' status at exit.
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

// tarnlow-script as its own process: the script runs up to the close, which must
// end the program with status 0 in time, leaving nothing in its folder.
TEST(ClosingTheWindow, WhileWorkRunsEndsTheProgramPromptlyAndCleanly) {
  struct Case {
    const char* name;
    std::string content;
    // What the script does before the close; the dump after it shows what runs.
    std::function<void(ScriptProcess&, const std::filesystem::path&)> before_close;
    std::function<void(const Json&)> check_running;
    // The export's whole content, for a case that may write one.
    std::string whole_export;
  };
  std::string large = "id,name\r\n";
  while (large.size() < (std::size_t{64} << 20)) large += "12345,a short row\r\n";
  std::string five_thousand = "n\r\n";
  std::string export_of_ones = "[ID],n\r\n";
  for (int k = 1; k <= 5000; ++k) {
    five_thousand += std::to_string(k) + "\r\n";
    if (std::to_string(k).find('1') != std::string::npos)
      export_of_ones += std::to_string(k) + "," + std::to_string(k) + "\r\n";
  }
  const Case cases[] = {
      {"a held background load", five_thousand,
       [](ScriptProcess& process, const std::filesystem::path& file) {
         process("dialog", file.string())("hold")("toolbar", 0);
       },
       [](const Json& dump) {
         EXPECT_EQ(dump["state"]["is_idle"], 0);
         EXPECT_EQ(dump["table"]["row_count"], 20);
       },
       ""},
      // Large enough for the read to cut it on two threads; the close comes right
      // behind the open, with no wait.
      {"a large file being read", large,
       [](ScriptProcess& process, const std::filesystem::path& file) {
         process("dialog", file.string())("toolbar", 0);
       },
       nullptr, ""},
      // The writer is held before it writes a byte, so the close comes while it runs.
      {"a held export", five_thousand,
       [](ScriptProcess& process, const std::filesystem::path& file) {
         process.open(file)("type", "编辑框_值", "1")("click", "按钮_筛选")("clock", "2024-03-05T14:07:09")("hold")(
             "click", "按钮_导出");
       },
       [](const Json& dump) {
         EXPECT_EQ(dump["controls"]["按钮_导出"]["text"], "正在导出...");
         EXPECT_FALSE(seven_buttons_enabled(dump));
       },
       export_of_ones},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder data;
    TemporaryFolder program;
    ScriptProcess process(program.path());
    c.before_close(process, data.write("rows.csv", c.content));
    if (c.check_running) {
      const std::optional<Json> running = process.dump(kAnswerLimit, "full");
      ASSERT_TRUE(running.has_value()) << process.errors();
      c.check_running(*running);
    }
    process("close");
    const std::optional<int> status = process.finish(kAnswerLimit);
    ASSERT_TRUE(status.has_value()) << "the program did not end within " << kAnswerLimit.count() << " s";
    EXPECT_EQ(*status, 0) << process.errors();
    // No temporary file is left behind, nor a part of an export. The close lets the
    // held thread go before the program hears of it, so the writer may have
    // finished meanwhile: then the export is whole.
    for (const auto& entry : std::filesystem::directory_iterator(program.path())) {
      EXPECT_EQ(entry.path().filename(), kExportName);
      EXPECT_TRUE(read_bytes(entry.path()) == c.whole_export) << read_bytes(entry.path()).size() << " bytes";
    }
  }
}

// The program in this process (in the child), ended as start_program ends it:
// the window closes, then the background load is joined and the state released.
class ProgramInChild {
 public:
  ProgramInChild() : window_(program_.path()) {
    install_toolkit(&window_);
    create_document_state();
    window_.create_main_window();
  }
  ~ProgramInChild() {
    window_.close_main_window();
    join_background_load();
    release_document_state();
    install_toolkit(nullptr);
  }

  void open(const std::filesystem::path& file) {
    window_.queue_dialog_answer(file.string());
    window_.click_toolbar_button(0);
    ASSERT_TRUE(window_.wait_for_threads(std::chrono::seconds(kChildDeadlineSeconds)));
  }
  // Filters the field "kind" for the value with the operator (the index of its item).
  void filter(int op, std::string_view value) {
    window_.select(Control::组合框_运算符, op);
    window_.select(Control::组合框_字段, 1);
    window_.type(Control::编辑框_值, value);
    window_.click(Control::按钮_筛选);
  }
  // The [ID] cells of the table's rows.
  std::vector<std::string> row_numbers() {
    std::vector<std::string> numbers;
    for (std::int64_t row = 0; row < table_store().row_count(); ++row) numbers.emplace_back(table_store().cell(row, 0));
    return numbers;
  }

  TemporaryFolder program_;
  TemporaryFolder data_;
  HeadlessToolkit window_;
};

// The held load is let go and the pages are clicked while the document is still
// handed over, then the window closes without waiting for it.
TEST(ClosingTheWindow, AfterPagingAReleasedLoadWithoutWaiting) {
  in_child_with_deadline([] {
    ProgramInChild program;
    const auto file = program.data_.write("many.csv", many_rows());
    program.window_.hold_next_thread();
    program.window_.queue_dialog_answer(file.string());
    program.window_.click_toolbar_button(0);
    ASSERT_EQ(document().is_idle, 0);
    program.window_.release_held_thread();
    program.window_.click(Control::按钮_后页);
    program.window_.click(Control::按钮_尾页);
    EXPECT_EQ(program.row_numbers().back(), std::to_string(kManyRows));
    program.window_.click(Control::按钮_首页);
    program.window_.click(Control::按钮_后页);
    EXPECT_EQ(program.row_numbers().front(), "21");
    program.window_.close_main_window();
  });
}

// The window closes at a dispatch inside the pass, while the helper thread tests
// lines; the pass ends, silently, and the program with it.
TEST(ClosingTheWindow, DuringAFilterWhoseHelperThreadRuns) {
  in_child_with_deadline([] {
    ProgramInChild program;
    program.open(program.data_.write("many.csv", many_rows()));
    double closed_at = 0;
    std::function<void()> close_inside_the_pass = [&] {
      detail::next_dispatch_ms = 0;
      const double progress = document().filter_progress;
      if (progress <= 0 || progress >= 0.5) {
        program.window_.call_later(0, close_inside_the_pass);
        return;
      }
      closed_at = progress;
      program.window_.close_main_window();
    };
    program.window_.call_later(0, close_inside_the_pass);
    detail::next_dispatch_ms = 0;
    program.filter(1, "x");
    EXPECT_GT(closed_at, 0);
    EXPECT_TRUE(program.window_.main_window_closed());
    // The pass ends after the window has gone: its result message has no window.
    EXPECT_TRUE(program.window_.take_messages().empty());
  });
}

// One filter, one operator, whichever thread tests the lines: the operator chosen
// inside the pass changes nothing of its result.
TEST(FilterWithAHelperThread, KeepsTheOperatorItStartedWithWhenAnotherIsChosenMidPass) {
  in_child_with_deadline([] {
    ProgramInChild program;
    program.open(program.data_.write("many.csv", many_rows()));
    bool changed = false;
    std::function<void()> change_inside_the_pass = [&] {
      detail::next_dispatch_ms = 0;
      if (document().filter_progress <= 0) {
        program.window_.call_later(0, change_inside_the_pass);
        return;
      }
      changed = true;
      program.window_.select(Control::组合框_运算符, 2);  // ">", which no row would pass
    };
    program.window_.call_later(0, change_inside_the_pass);
    detail::next_dispatch_ms = 0;
    program.filter(1, "y");  // "=": the rows whose kind is y, two of every three
    ASSERT_TRUE(changed);
    EXPECT_EQ(program.window_.combo(Control::组合框_运算符).selected, 2);
    std::vector<std::string> expected;
    for (int k = 1; k <= kManyRows; ++k) {
      if (k % 3 != 0) expected.push_back(std::to_string(k));
    }
    EXPECT_TRUE(program.row_numbers() == expected) << program.row_numbers().size() << " rows";
  });
}

}  // namespace
}  // namespace tarnlow::testing
