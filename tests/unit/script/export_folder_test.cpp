// Where exports go: the program's folder when the program may write there, the
// user's documents folder otherwise, and the success message names the folder.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "filter/export_folder.h"
#include "script_harness.h"
#include "script_process.h"

namespace tarnlow::testing {
namespace {

constexpr std::chrono::seconds kAnswerLimit{60};
const std::string kExportName = "2024年3月5日14时7分9秒 export.csv";

EnvironmentLookup lookup_in(const std::map<std::string, std::string>& variables) {
  return [&variables](const char* name) -> const char* {
    const auto found = variables.find(name);
    return found == variables.end() ? nullptr : found->second.c_str();
  };
}

TEST(DocumentsFolder, FollowsTheEnvironmentThenUserDirsThenDocuments) {
  TemporaryFolder home;
  const std::string h = home.path().string();
  struct Case {
    const char* name;
    std::map<std::string, std::string> environment;
    std::optional<std::string> user_dirs;  // the content of ~/.config/user-dirs.dirs
    std::string expected;
  };
  const Case cases[] = {
      {"nothing but a home", {{"HOME", h}}, std::nullopt, h + "/Documents"},
      {"the environment first",
       {{"HOME", h}, {"XDG_DOCUMENTS_DIR", "/srv/docs"}},
       "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
       "/srv/docs"},
      {"a relative value in the environment is not a folder",
       {{"HOME", h}, {"XDG_DOCUMENTS_DIR", "docs"}},
       std::nullopt,
       h + "/Documents"},
      {"a folder under $HOME",
       {{"HOME", h}},
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/文档\"\n",
       h + "/文档"},
      {"blanks around the equals sign", {{"HOME", h}}, "  XDG_DOCUMENTS_DIR = \"$HOME/Docs\"\n", h + "/Docs"},
      {"an absolute folder", {{"HOME", h}}, "XDG_DOCUMENTS_DIR=\"/data/my docs\"\n", "/data/my docs"},
      {"escaped characters",
       {{"HOME", h}},
       R"(XDG_DOCUMENTS_DIR="$HOME/say \"hi\" \$x")"
       "\n",
       h + "/say \"hi\" $x"},
      {"$HOME alone", {{"HOME", h}}, "XDG_DOCUMENTS_DIR=\"$HOME\"\n", h},
      {"the last line counts",
       {{"HOME", h}},
       "XDG_DOCUMENTS_DIR=\"$HOME/old\"\nXDG_DOCUMENTS_DIR=\"$HOME/new\"\n",
       h + "/new"},
      {"a value in neither form", {{"HOME", h}}, "XDG_DOCUMENTS_DIR=\"Documents\"\n", h + "/Documents"},
      {"$HOMEWORK is not under $HOME", {{"HOME", h}}, "XDG_DOCUMENTS_DIR=\"$HOMEWORK\"\n", h + "/Documents"},
      {"an unclosed quote", {{"HOME", h}}, "XDG_DOCUMENTS_DIR=\"$HOME/Docs\n", h + "/Documents"},
      {"another directory's name", {{"HOME", h}}, "XDG_DOCUMENTS_DIRS=\"$HOME/x\"\n", h + "/Documents"},
      {"no home", {}, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path configuration = home.path() / ".config";
    std::filesystem::remove_all(configuration);
    if (c.user_dirs) {
      std::filesystem::create_directory(configuration);
      home.write(".config/user-dirs.dirs", *c.user_dirs);
    }
    EXPECT_EQ(documents_folder(lookup_in(c.environment)).string(), c.expected);
  }
}

TEST(DocumentsFolder, UserDirsIsReadFromXdgConfigHome) {
  TemporaryFolder home;
  TemporaryFolder configuration;
  configuration.write("user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/from config home\"\n");
  const std::map<std::string, std::string> environment{{"HOME", home.path().string()},
                                                       {"XDG_CONFIG_HOME", configuration.path().string()}};
  EXPECT_EQ(documents_folder(lookup_in(environment)), home.path() / "from config home");
}

TEST(ExportFolderChoice, IsTheProgramsFolderWhenItCanBeWritten) {
  TemporaryFolder program;
  const std::map<std::string, std::string> environment{{"HOME", "/home/someone"}};
  const ExportFolder folder = export_folder(program.path(), lookup_in(environment));
  EXPECT_EQ(folder.path, program.path());
  EXPECT_EQ(folder.place, ExportPlace::program_folder);
  const ExportFolder missing = export_folder(program.path() / "missing", lookup_in(environment));
  EXPECT_EQ(missing.path, "/home/someone/Documents");
  EXPECT_EQ(missing.place, ExportPlace::documents_folder);
}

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
