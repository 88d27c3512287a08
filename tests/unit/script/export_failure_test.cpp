// The export never loses data. When the export file cannot be written, the user is
// told so, and the program's folder holds exactly what it held before: an earlier
// export of the same name keeps its content and no partial file is left. Each way
// of failing is made for real around tarnlow-script run as its own process.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "script_harness.h"
#include "script_process.h"

namespace tarnlow::testing {
namespace {

constexpr std::chrono::seconds kAnswerLimit{60};
const std::string kExportName = "2024年3月5日14时7分9秒 export.csv";
const std::string kEarlierExport = "an earlier export of the same second\r\n";

std::vector<std::string> entries_of(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

bool command_succeeds(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// How a way of failing sets up the program's folder and the process around the
// program: the launcher, and the folder whose content shows the program folder's
// after the run; nothing when this system cannot arrange it.
struct Arrangement {
  std::vector<std::string> launcher;
  std::filesystem::path folder_after;
};
using Arrange = std::optional<Arrangement> (*)(const std::filesystem::path& program_folder);

// Root writes into read-only folders, so as root the program runs as "nobody".
// An export the program's folder cannot take goes to the documents folder; the
// home folder is the read-only folder itself, so that one cannot be made either.
std::optional<Arrangement> read_only_folder(const std::filesystem::path& folder) {
  std::ofstream(folder / kExportName, std::ios::binary) << kEarlierExport;
  using std::filesystem::perms;
  std::filesystem::permissions(folder, perms::owner_read | perms::owner_exec | perms::group_read | perms::group_exec |
                                           perms::others_read | perms::others_exec);
  std::optional<std::vector<std::string>> launcher = unprivileged_launcher();
  if (!launcher) return std::nullopt;
  launcher->insert(launcher->end(),
                   {"env", "-u", "XDG_DOCUMENTS_DIR", "-u", "XDG_CONFIG_HOME", "HOME=" + folder.string()});
  return Arrangement{*launcher, folder};
}

// A tmpfs of 64 KiB mounted over the folder in a mount namespace of the program's
// own. The earlier export is written inside it, and what the folder holds when the
// program has ended is copied out beside it before the namespace goes.
std::optional<Arrangement> full_disk(const std::filesystem::path& folder) {
  if (!command_succeeds("unshare -rm true")) return std::nullopt;
  const std::filesystem::path after = folder.string() + " after";
  std::filesystem::create_directory(after);
  return Arrangement{{"unshare", "-rm", "sh", "-c",
                      R"(mount -t tmpfs -o size=64k tarnlow-full "$0" && printf '%s' "$1" > "$0/$2" || exit 99
                         shift 2; "$@"; status=$?; cp -a "$0/." "$0 after"; exit $status)",
                      folder.string(), kEarlierExport, kExportName},
                     after};
}

// A file size limit of 64 KiB with SIGXFSZ ignored: the write that would pass the
// limit fails with EFBIG instead of killing the program.
std::optional<Arrangement> file_size_limit(const std::filesystem::path& folder) {
  if (!command_succeeds("prlimit --fsize=65536 true")) return std::nullopt;
  std::ofstream(folder / kExportName, std::ios::binary) << kEarlierExport;
  return Arrangement{{"sh", "-c", R"(trap '' XFSZ; exec prlimit --fsize=65536 "$@")", "sh"}, folder};
}

struct WayToFail {
  const char* name;
  Arrange arrange;
};

class ExportFailure : public ::testing::TestWithParam<WayToFail> {};

TEST_P(ExportFailure, IsReportedAndLeavesTheFolderAsItWas) {
  // Twenty rows of 4 KiB: the export of the page is larger than the 64 KiB the
  // full disk and the file size limit allow.
  std::string content = "id,text\r\n";
  for (int k = 1; k <= 20; ++k) content += std::to_string(k) + "," + std::string(4096, 'x') + "\r\n";
  TemporaryFolder root;
  // An unprivileged program must reach the data file and the program's folder.
  using std::filesystem::perms;
  std::filesystem::permissions(root.path(), perms::owner_all | perms::others_read | perms::others_exec);
  const auto file = root.write("twenty rows.csv", content);
  const std::filesystem::path program_folder = root.path() / "program";
  std::filesystem::create_directory(program_folder);
  const std::optional<Arrangement> arrangement = GetParam().arrange(program_folder);
  if (!arrangement) GTEST_SKIP() << "this system cannot arrange it";

  ScriptProcess process(program_folder, arrangement->launcher);
  process.open(file)("clock", "2024-03-05T14:07:09")("click", "按钮_导出")("wait");
  const std::optional<Json> dump = process.dump(kAnswerLimit, "summary");
  ASSERT_TRUE(dump.has_value()) << process.errors();
  EXPECT_EQ(message_texts(*dump), std::vector<std::string>{"导出文件写出失败！"});
  EXPECT_EQ((*dump)["controls"]["按钮_导出"]["text"], "导出筛选结果");
  EXPECT_EQ((*dump)["table"]["row_count"], 20);
  const std::optional<int> status = process.finish(kAnswerLimit);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << process.errors();

  EXPECT_EQ(entries_of(arrangement->folder_after), std::vector<std::string>{kExportName});
  EXPECT_EQ(read_bytes(arrangement->folder_after / kExportName), kEarlierExport);
  EXPECT_EQ(read_bytes(file), content);
}

INSTANTIATE_TEST_SUITE_P(Ways, ExportFailure,
                         ::testing::Values(WayToFail{"read_only_folder", read_only_folder},
                                           WayToFail{"full_disk", full_disk},
                                           WayToFail{"file_size_limit", file_size_limit}),
                         [](const ::testing::TestParamInfo<WayToFail>& info) { return info.param.name; });

}  // namespace
}  // namespace tarnlow::testing
