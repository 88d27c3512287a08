/*
 * Checks the text full_load_report gives for a line count and elapsed milliseconds, with seconds
 * shown whole and the rate cut to whole thousands of lines a second.
 */
#include "table/line_handover.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace tarnlow {
namespace {

TEST(LineHandover, ReportGivesWholeSecondsAndWholeThousandsOfLinesASecond) {
  struct Case {
    std::int64_t lines;
    std::int64_t elapsed_ms;
    const char* text;
  };
  // For example, 10,000,001 lines in 460 ms is about 21,739,130 a second, shown as 21,739,000
  // beside 0 seconds, and 999 lines in 1000 ms shows 0.
  const Case cases[] = {
      {46, 0, "全部数据加载完毕! [耗时 0 秒 | 核心引擎载入效率 0 行/秒]"},
      {1'000'000, 2500, "全部数据加载完毕! [耗时 2 秒 | 核心引擎载入效率 400,000 行/秒]"},
      {999, 1000, "全部数据加载完毕! [耗时 1 秒 | 核心引擎载入效率 0 行/秒]"},
      {10'000'001, 460, "全部数据加载完毕! [耗时 0 秒 | 核心引擎载入效率 21,739,000 行/秒]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(full_load_report(c.lines, c.elapsed_ms), c.text);
  }
}

}  // namespace
}  // namespace tarnlow
