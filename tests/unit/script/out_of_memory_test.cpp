// Running out of memory is reported, never a termination. The shortage is made for
// real: tarnlow-script runs under an address-space limit too small for what a file
// of many short lines needs, the offsets of its lines or the rows a filter finds.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/decimal_text.h"
#include "script_harness.h"
#include "script_process.h"

namespace tarnlow::testing {
namespace {

constexpr std::chrono::seconds kAnswerLimit{120};

bool built_with_sanitizers() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return true;
#endif
#endif
  return false;
}

TEST(OutOfMemory, TheOpenIsReportedAndTakenBackAndTheWindowStaysUsable) {
  // The sanitizers reserve terabytes of address space for themselves.
  if (built_with_sanitizers()) GTEST_SKIP() << "an address-space limit cannot apply under the sanitizers";
  // 40 million empty lines: 40 MB of bytes, but 160 MB of line offsets.
  TemporaryFolder folder;
  const auto huge = folder.write("many lines.csv", std::string(40'000'000, '\n'));
  const auto small = folder.write("small.csv", "name,city\r\na,b\r\n");

  ScriptProcess process(folder.path(), {"prlimit", "--as=" + std::to_string(250 << 20)});
  process.open(huge);
  const std::optional<Json> after_huge = process.dump(kAnswerLimit, "summary");
  ASSERT_TRUE(after_huge.has_value()) << process.errors();
  EXPECT_EQ(message_texts(*after_huge),
            std::vector<std::string>{"文件读取失败：内存不足，无法容纳整个文件！\r\n" + huge.string()});
  // Taken back whole: the window is as it was before the open.
  EXPECT_EQ((*after_huge)["caption"], "Tarnlow  V2.3.1");
  EXPECT_EQ((*after_huge)["status"][0], "");
  EXPECT_EQ((*after_huge)["state"]["file_path"], "");
  EXPECT_EQ((*after_huge)["table"]["columns"], Json::array());
  EXPECT_EQ((*after_huge)["state"]["is_idle"], 1);
  EXPECT_EQ((*after_huge)["state"]["all_lines"], 0);
  EXPECT_TRUE(seven_buttons_enabled(*after_huge));

  process.open(small);
  const std::optional<Json> after_small = process.dump(kAnswerLimit);
  ASSERT_TRUE(after_small.has_value()) << process.errors();
  EXPECT_EQ(table_rows(*after_small), (std::vector<std::vector<std::string>>{{"1", "a", "b"}}));
  const std::optional<int> status = process.finish(kAnswerLimit);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << process.errors();
}

// A filter whose every row matches needs eight bytes a row for the table's keys,
// twice that while they move to a larger block, on top of the four a line that the
// loaded document keeps. For 40 million lines of "1" the load fits in about 430 MiB
// and the whole result in about 890 MiB of address space; the limit lies between,
// with about 200 MiB to spare on either side.
TEST(OutOfMemory, AFilterResultTooLargeIsReportedAndTheWindowStaysUsable) {
  if (built_with_sanitizers()) GTEST_SKIP() << "an address-space limit cannot apply under the sanitizers";
  constexpr int kOnes = 39'999'997;
  TemporaryFolder folder;
  std::string content = "v\n";
  content.reserve(2 * (kOnes + 4));
  for (int k = 0; k < kOnes; ++k) content += "1\n";
  content += "2\n2\n2\n";
  const auto file = folder.write("ones.csv", content);
  content = {};

  ScriptProcess process(folder.path(), {"prlimit", "--as=" + std::to_string(std::int64_t{640} << 20)});
  // Read whole before its first page: the pages a slow load shows from its head on
  // take memory of their own meanwhile, and the limit is set for the filter alone.
  process("head", 0);
  process.open(file)("select", "组合框_运算符", 1)("type", "编辑框_值", "1")("click", "按钮_筛选");
  const std::optional<Json> short_of_memory = process.dump(kAnswerLimit, "summary");
  ASSERT_TRUE(short_of_memory.has_value()) << process.errors();
  EXPECT_EQ(message_texts(*short_of_memory), std::vector<std::string>{"内存不足，无法容纳全部筛选结果！"});
  // The rows found before the memory ran out stay on view, and the filter is over.
  EXPECT_GT((*short_of_memory)["table"]["row_count"], 0);
  EXPECT_LT((*short_of_memory)["table"]["row_count"], kOnes);
  const std::int64_t rows_found = (*short_of_memory)["table"]["row_count"];
  EXPECT_EQ((*short_of_memory)["status"][0],
            "筛选未完成：内存不足，表中为已找到的 " + grouped_decimal_text(rows_found) + " 个结果");
  EXPECT_EQ((*short_of_memory)["state"]["filter_active"], 0);
  EXPECT_EQ((*short_of_memory)["state"]["file_path"], file.string());
  EXPECT_EQ((*short_of_memory)["controls"]["按钮_筛选"]["text"], "筛选");
  EXPECT_EQ((*short_of_memory)["timers"]["时钟"], 0);
  EXPECT_EQ((*short_of_memory)["progress"]["pos"], 0);
  EXPECT_TRUE(seven_buttons_enabled(*short_of_memory));

  // The memory of the rows is given back: a filter with a small result and the
  // pages of the whole document follow.
  process("type", "编辑框_值", "2")("click", "按钮_筛选");
  const std::optional<Json> small_result = process.dump(kAnswerLimit);
  ASSERT_TRUE(small_result.has_value()) << process.errors();
  EXPECT_EQ(message_texts(*small_result), std::vector<std::string>{"筛选结束,共找到 3 个结果"});
  EXPECT_EQ(row_numbers(*small_result), (std::vector<std::string>{"39999998", "39999999", "40000000"}));
  process("click", "按钮_首页")("click", "按钮_后页");
  const std::optional<Json> second_page = process.dump(kAnswerLimit);
  ASSERT_TRUE(second_page.has_value()) << process.errors();
  std::vector<std::string> rows_21_to_40;
  for (int row = 21; row <= 40; ++row) rows_21_to_40.push_back(std::to_string(row));
  EXPECT_EQ(row_numbers(*second_page), rows_21_to_40);
  EXPECT_TRUE(seven_buttons_enabled(*second_page));
  const std::optional<int> status = process.finish(kAnswerLimit);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << process.errors();
}

}  // namespace
}  // namespace tarnlow::testing
