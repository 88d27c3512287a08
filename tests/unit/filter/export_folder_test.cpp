// Where exports go: the program's folder when the program may write there, the
// user's documents folder otherwise.

#include "filter/export_folder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "test_files.h"

namespace tarnlow::testing {
namespace {

// The lambda holds the map by reference, so the map must outlive every call; a missing name gives
// a null pointer, as getenv does.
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
  // Order of precedence: an absolute XDG_DOCUMENTS_DIR in the environment, then the last
  // XDG_DOCUMENTS_DIR line of user-dirs.dirs that is absolute or starts with $HOME followed by a
  // slash or nothing, then $HOME/Documents; without HOME the answer is empty.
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
  // All cases share one home, so the configuration folder is removed first; otherwise a
  // user-dirs.dirs written by an earlier case would still be read by a case that has none.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path configuration = home.path() / ".config";
    std::filesystem::remove_all(configuration);
    // The folder is created only for cases that have file content, so the others run with no
    // .config at all.
    if (c.user_dirs) {
      std::filesystem::create_directory(configuration);
      home.write(".config/user-dirs.dirs", *c.user_dirs);
    }
    // The map and the lookup both live until documents_folder returns, which keeps the captured
    // reference valid.
    EXPECT_EQ(documents_folder(lookup_in(c.environment)).string(), c.expected);
  }
}

// With XDG_CONFIG_HOME set, user-dirs.dirs is read from that folder instead of ~/.config, while
// $HOME in its value still comes from HOME.
TEST(DocumentsFolder, UserDirsIsReadFromXdgConfigHome) {
  TemporaryFolder home;
  TemporaryFolder configuration;
  configuration.write("user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/from config home\"\n");
  const std::map<std::string, std::string> environment{{"HOME", home.path().string()},
                                                       {"XDG_CONFIG_HOME", configuration.path().string()}};
  EXPECT_EQ(documents_folder(lookup_in(environment)), home.path() / "from config home");
}

// A temporary folder exists and can be written, so it is chosen as is and reported as the program
// folder.
TEST(ExportFolderChoice, IsTheProgramsFolderWhenItCanBeWritten) {
  TemporaryFolder program;
  const std::map<std::string, std::string> environment{{"HOME", "/home/someone"}};
  const ExportFolder folder = export_folder(program.path(), lookup_in(environment));
  EXPECT_EQ(folder.path, program.path());
  EXPECT_EQ(folder.place, ExportPlace::program_folder);
  // A folder that does not exist gives the documents folder; this home has no user-dirs.dirs, so
  // the answer is $HOME/Documents.
  const ExportFolder missing = export_folder(program.path() / "missing", lookup_in(environment));
  EXPECT_EQ(missing.path, "/home/someone/Documents");
  EXPECT_EQ(missing.place, ExportPlace::documents_folder);
}

}  // namespace
}  // namespace tarnlow::testing
