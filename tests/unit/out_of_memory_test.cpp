// Running out of memory is reported, never a termination. The shortage is made for
// real: tarnlow-script runs under an address-space limit too small for the offsets
// of the lines of a file of many short lines, which the read of the file records.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace tarnlow::testing
