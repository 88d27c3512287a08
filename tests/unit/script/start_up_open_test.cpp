// A file named on the command line opens once the window is up, exactly as the
// same file chosen in the open dialog does: the same checks, the same question for
// a large file, the same messages when it cannot be read.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "script_harness.h"
#include "script_process.h"

namespace tarnlow::testing {
namespace {

constexpr std::chrono::seconds kAnswerLimit{60};

TEST(StartUpOpen, OpensAsTheSameFileChosenInTheDialog) {
  TemporaryFolder folder;
  const std::string rows = "id,name\r\n1,a\r\n2,b\r\n";
  const auto large = folder.write("large.csv", "");
  // Sparse: no disk space, zeros when read; just above the size that asks first.
  ASSERT_EQ(::truncate(large.c_str(), 500000001), 0);
  struct Case {
    const char* name;
    std::filesystem::path path;
  };
  const Case cases[] = {
      {"a table", folder.write("城市.csv", rows)},
      // The dialog's filter, not the extension, vouches for a chosen file.
      {"another extension", folder.write("rows.dat", rows)},
      {"a missing file", folder.path() / "missing.csv"},
      {"a large file, the question answered Cancel", large},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto started = Script().started_with(c.path)("wait")("dump").run();
    const auto chosen = Script()("dialog", c.path.string())("toolbar", 0)("wait")("dump").run();
    ASSERT_EQ(started.status, ScriptStatus::ok) << started.errors;
    EXPECT_EQ(without_timing(started.dumps.at(0)), without_timing(chosen.dumps.at(0)));
  }
}

TEST(StartUpOpen, ComesBeforeTheScriptsFirstAction) {
  TemporaryFolder folder;
  const auto first = folder.write("first.csv", "id\r\n1\r\n");
  const auto second = folder.write("second.csv", "id\r\n2\r\n");
  ScriptProcess process(folder.path(), {}, {"--open", first.string()});
  process("wait");
  const std::optional<Json> opened = process.dump(kAnswerLimit);
  ASSERT_TRUE(opened.has_value()) << process.errors();
  EXPECT_EQ(opened->at("caption"), "Tarnlow V2.3.1    当前文件：<first.csv>");
  EXPECT_EQ(table_rows(*opened), (std::vector<std::vector<std::string>>{{"1", "1"}}));

  // The script then goes on from the opened file.
  process.open(second);
  const std::optional<Json> next = process.dump(kAnswerLimit);
  ASSERT_TRUE(next.has_value()) << process.errors();
  EXPECT_EQ(table_rows(*next), (std::vector<std::vector<std::string>>{{"1", "2"}}));
  EXPECT_EQ(process.finish(kAnswerLimit), std::optional(0)) << process.errors();
}

}  // namespace
}  // namespace tarnlow::testing
