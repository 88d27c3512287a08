// A user who may not write the program's folder finds the export in the documents
// folder, and the success message names that folder.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "script_harness.h"
#include "script_process.h"

namespace tarnlow::testing {
namespace {

constexpr std::chrono::seconds kAnswerLimit{60};
const std::string kExportName = "2024年3月5日14时7分9秒 export.csv";

// Root writes everywhere, so as root the program runs as "nobody", a user who
// cannot write the program's folder, with a home folder of the test's own.
TEST(ExportFolderChoice, AUserWhoCannotWriteTheProgramsFolderGetsTheExportInTheDocumentsFolder) {
  const std::optional<std::vector<std::string>> launcher = unprivileged_launcher();
  if (!launcher) GTEST_SKIP() << "no unprivileged user can run the program here";
  struct Case {
    const char* name;
    std::optional<std::string> user_dirs;
    std::string documents;  // under the home folder
  };
  const Case cases[] = {
      {"the default documents folder", std::nullopt, "Documents"},
      {"the folder user-dirs.dirs names", "XDG_DOCUMENTS_DIR=\"$HOME/我的 文档\"\n", "我的 文档"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder root;
    using std::filesystem::perms;
    // The unprivileged user reaches the data file and the program's folder and owns
    // nothing but the home folder, where it may write.
    std::filesystem::permissions(root.path(), perms::owner_all | perms::others_read | perms::others_exec);
    const auto file = root.write("rows.csv", "id,name\r\n1,a\r\n");
    const std::filesystem::path program = root.path() / "program";
    const std::filesystem::path home = root.path() / "home";
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(home / ".config");
    if (c.user_dirs) root.write("home/.config/user-dirs.dirs", *c.user_dirs);
    std::filesystem::permissions(home, perms::all);

    std::vector<std::string> arguments = *launcher;
    arguments.insert(arguments.end(),
                     {"env", "-u", "XDG_DOCUMENTS_DIR", "-u", "XDG_CONFIG_HOME", "HOME=" + home.string()});
    ScriptProcess process(program, arguments);
    process.open(file)("clock", "2024-03-05T14:07:09")("click", "按钮_导出")("wait");
    const std::optional<Json> dump = process.dump(kAnswerLimit, "summary");
    ASSERT_TRUE(dump.has_value()) << process.errors();
    const std::filesystem::path documents = home / c.documents;
    EXPECT_EQ(message_texts(*dump),
              std::vector<std::string>{"导出成功！请查看文件夹<" + documents.string() + ">下的<" + kExportName + ">"});
    EXPECT_EQ(process.finish(kAnswerLimit), std::optional(0)) << process.errors();
    EXPECT_EQ(read_bytes(documents / kExportName), "[ID],id,name\r\n1,1,a\r\n");
    EXPECT_TRUE(std::filesystem::is_empty(program));
  }
}

}  // namespace
}  // namespace tarnlow::testing
