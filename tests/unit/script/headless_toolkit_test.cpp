#include <gtest/gtest.h>

#include <thread>

#include "base/text_conversion.h"
#include "program_fixture.h"
#include "ui/form.h"

namespace tarnlow::testing {
namespace {

// A base of its own, so that the clock exists before the program starts reading it.
struct FakeClock {
  std::int64_t now_ms = 0;
};

class CreditLine : private FakeClock, public ProgramFixture {
 protected:
  CreditLine() : ProgramFixture([this] { return now_ms; }) {}

  std::string part_one_at(std::int64_t ms) {
    now_ms = ms;
    window_.dispatch_pending_events();
    return window_.status_text(1);
  }
};

// The credit line shows from the start; from the first tick on, the web address
// follows each tick half a minute later, without holding anything still meanwhile.
TEST_F(CreditLine, AlternatesWithTheWebAddressEveryHalfMinute) {
  const std::string credit(kCreditLine);
  const std::string web(kWebAddress);
  struct Moment {
    std::int64_t ms;
    const std::string& expected;
  };
  // clang-format off
  const Moment timeline[] = {{0, credit},     {59'999, credit}, {60'000, credit}, {89'999, credit},
                             {90'000, web},   {119'999, web},   {120'000, credit}, {150'000, web}};
  // clang-format on
  for (const Moment& moment : timeline) {
    SCOPED_TRACE(moment.ms);
    EXPECT_EQ(part_one_at(moment.ms), moment.expected);
  }
}

class Threads : public ProgramFixture {};

TEST_F(Threads, CallsPostedFromAnotherThreadRunOnTheWindowThreadAtTheNextDispatch) {
  bool ran_on_window_thread = false;
  std::thread background([&] {
    post_to_window_thread([&] {
      ran_on_window_thread = on_window_thread();
      set_status_text(0, "from the background");
      set_enabled(Control::按钮_筛选, false);
    });
  });
  background.join();
  EXPECT_EQ(window_.status_text(0), "");
  EXPECT_TRUE(window_.control(Control::按钮_筛选).enabled);
  window_.dispatch_pending_events();
  EXPECT_TRUE(ran_on_window_thread);
  EXPECT_EQ(window_.status_text(0), "from the background");
  EXPECT_FALSE(window_.control(Control::按钮_筛选).enabled);
}

// Another thread reaches the window only through post_to_window_thread: any other
// operation called there stops the program at once rather than racing the window.
using ThreadsDeathTest = Threads;

TEST_F(ThreadsDeathTest, WindowOperationsFromAnotherThreadStopTheProgram) {
#ifdef NDEBUG
  GTEST_SKIP() << "the window thread is checked by assertions";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto on_another_thread = [](void (*operation)()) { std::thread(operation).join(); };
  EXPECT_DEATH(on_another_thread([] { set_status_text(0, "x"); }), "on_window_thread");
  EXPECT_DEATH(on_another_thread([] { set_enabled(Control::按钮_筛选, false); }), "on_window_thread");
  EXPECT_DEATH(on_another_thread([] { list_row_count(); }), "on_window_thread");
#endif
}

TEST_F(Threads, TooltipsShowOnTheirThreeControlsOnly) {
  for (Control control : {Control::单选框_ansi, Control::单选框_utf8, Control::选择框_仅预览, Control::标签_标题行,
                          Control::编辑框_标题行}) {
    window_.hover(control);
  }
  const auto tooltips = window_.take_tooltips();
  ASSERT_EQ(tooltips.size(), 3u);
  EXPECT_EQ(tooltips[0].control, Control::单选框_utf8);
  EXPECT_EQ(tooltips[0].text, "当显示文本为乱码时，可能是程序自动识别有误\r\n此时可以强制程序以指定编码格式显示文本");
  EXPECT_EQ(tooltips[1].control, Control::选择框_仅预览);
  EXPECT_EQ(tooltips[1].text,
            "在打开文件前勾选此项，则不会对文件进行完整解析，仅预览文件头部200个字节\r\n"
            "**此选项仅在打开文件前勾选或取消有效!**");
  EXPECT_EQ(tooltips[2].control, Control::编辑框_标题行);
  EXPECT_EQ(tooltips[2].text,
            "标题行以上的行不属于表格，只在[文件头部预览]中显示\r\n"
            "输入另一个行号并按回车键，即以该行为标题行重新列出表格");
}

}  // namespace
}  // namespace tarnlow::testing
