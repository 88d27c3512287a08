/*
 * Checks that LineTable::split cuts a shared buffer into the same lines as a simple find() loop
 * for three separators, and that a stop flag raised beforehand gives the stopped outcome. It also
 * checks that lines stay readable after the caller drops its buffer, and that full_load_report
 * truncates to whole seconds and whole thousands of lines a second.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/text_conversion.h"
#include "table/full_load.h"
#include "base/line_table.h"

namespace tarnlow {
namespace {

// The lines as a plain find() loop cuts them.
std::vector<std::string_view> reference_lines(std::string_view content, std::string_view separator) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = content.find(separator, start);
    if (end == std::string_view::npos) {
      lines.push_back(content.substr(start));
      return lines;
    }
    lines.push_back(content.substr(start, end - start));
    start = end + separator.size();
    // A separator that ends the content adds no empty last line, but empty content still gives one
    // empty line. For example, "\r\n" cut by "\r\n" gives one empty line, and cut by "\r" gives ""
    // and "\n".
    if (start >= content.size()) return lines;
  }
}

std::string random_content(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> pick(0, 40);
  std::string content(size, 'x');
  for (char& byte : content) {
    const int p = pick(random);
    // Values 0 and 1 of the 41 make CR and LF, so both appear often enough to exercise all three
    // separators.
    byte = p == 0 ? '\r' : p == 1 ? '\n' : static_cast<char>('a' + p);
  }
  return content;
}

TEST(LineTable, SplitGivesTheLinesOfAPlainCut) {
  struct Case {
    const char* name;
    std::string content;
  };
  const Case cases[] = {
      {"empty", ""},
      {"only a separator", "\r\n"},
      {"final separator", "a\r\nb\r\n"},
      {"separators first and doubled", "\r\n\r\nx\r\r\n\n"},
      {"small random", random_content(1000, 1)},
      {"large random, scanned by two threads", random_content((9 << 20) + 7, 2)},
  };
  const std::atomic<bool> never_stop{false};
  for (const Case& c : cases) {
    for (std::string_view separator : {"\r\n", "\n", "\r"}) {
      SCOPED_TRACE(std::string(c.name) + " / separator of " + std::to_string(separator.size()) + " bytes");
      const auto content = std::make_shared<ByteBuffer>(c.content);
      const LineTable::Split split = LineTable::split(content, separator, never_stop);
      ASSERT_EQ(split.outcome, ScanOutcome::complete);
      const std::vector<std::string_view> expected = reference_lines(c.content, separator);
      ASSERT_EQ(split.lines.size(), static_cast<std::int64_t>(expected.size()));
      for (std::size_t k = 0; k < expected.size(); ++k) {
        // Line numbers start at 1, so expected[k] is line k + 1.
        ASSERT_EQ(split.lines.line(LineNumber{static_cast<std::int64_t>(k) + 1}), expected[k]) << k;
      }
    }
  }
}

TEST(LineTable, SplitGivesUpOnceStopped) {
  const auto content = std::make_shared<ByteBuffer>(random_content(64 << 20, 3));
  // The flag is already raised, so even a 64 MiB scan must report stopped, not complete.
  const std::atomic<bool> stop{true};
  EXPECT_EQ(LineTable::split(content, "\n", stop).outcome, ScanOutcome::stopped);
}

TEST(FullLoad, ReportGivesWholeSecondsAndWholeThousandsOfLinesASecond) {
  struct Case {
    std::int64_t lines;
    std::int64_t elapsed_ms;
    const char* text;
  };
  // Cut, not rounded: 1,000,000 lines in 2500 ms is 2 seconds and 400,000 a second. 10,000,001 in
  // 460 ms is 21,739,132 a second, cut to 21,739,000. 999 in 1000 ms is 0 thousands. 0 ms gives a
  // rate of 0.
  const Case cases[] = {
      {46, 0, "全部数据加载完毕! [耗时 0 秒 | 核心引擎载入效率 0 行/秒]"},
      {1'000'000, 2500, "全部数据加载完毕! [耗时 2 秒 | 核心引擎载入效率 400,000 行/秒]"},
      {999, 1000, "全部数据加载完毕! [耗时 1 秒 | 核心引擎载入效率 0 行/秒]"},
      {10'000'001, 460, "全部数据加载完毕! [耗时 0 秒 | 核心引擎载入效率 21,739,000 行/秒]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ansi_to_utf8(full_load_report(c.lines, c.elapsed_ms)), c.text);
  }
}

TEST(LineTable, LinesOutliveTheDocumentsBuffer) {
  auto content = std::make_shared<ByteBuffer>("h\nrow");
  const std::atomic<bool> never_stop{false};
  const LineTable table = LineTable::split(content, "\n", never_stop).lines;
  content.reset();
  EXPECT_EQ(table.line(LineNumber{2}), "row");
}

}  // namespace
}  // namespace tarnlow
