/*
 * Tests the report shown after a filter pass: elapsed time cut to whole seconds, and rows per
 * second rounded half away from zero and grouped by thousands.
 */
#include "filter/row_filter.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tarnlow {
namespace {

TEST(RowFilter, ReportGivesWholeSecondsAndTheRoundedRate) {
  struct Case {
    std::int64_t rows;
    std::int64_t elapsed_ms;
    const char* text;
  };
  // clang-format off
  const Case cases[] = {
      {3, 0, "筛选完毕,共耗时 0 秒 | 引擎搜索效率 0 项/秒"},
      {0, 5, "筛选完毕,共耗时 0 秒 | 引擎搜索效率 0 项/秒"},
      {-1, 5, "筛选完毕,共耗时 0 秒 | 引擎搜索效率 0 项/秒"},
      {1'234'567, 999, "筛选完毕,共耗时 0 秒 | 引擎搜索效率 1,235,803 项/秒"},
      {3, 2000, "筛选完毕,共耗时 2 秒 | 引擎搜索效率 2 项/秒"},    // 1.5 rounds away from zero
      {5, 4000, "筛选完毕,共耗时 4 秒 | 引擎搜索效率 1 项/秒"},    // 1.25 rounds down
      {10'000'000, 2500, "筛选完毕,共耗时 2 秒 | 引擎搜索效率 4,000,000 项/秒"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(filter_report(c.rows, c.elapsed_ms), c.text);
  }
}

}  // namespace
}  // namespace tarnlow
