#include "filter/export_folder.h"

#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace tarnlow {
namespace {

constexpr std::string_view kDocumentsKey = "XDG_DOCUMENTS_DIR";

std::optional<std::filesystem::path> absolute_value_of(const EnvironmentLookup& environment, const char* name) {
  const char* value = environment(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::filesystem::path(value);
}

std::string_view without_leading_blanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// One line of user-dirs.dirs, `XDG_DOCUMENTS_DIR="$HOME/Documents"`: the folder it
// names, when it names the documents folder in one of the two forms the file may
// use, a path under $HOME or an absolute one. A backslash keeps the character
// after it as it is, as in the shell that may read the file too.
std::optional<std::filesystem::path> documents_folder_in_line(std::string_view line,
                                                              const std::filesystem::path& home) {
  line = without_leading_blanks(line);
  if (!line.starts_with(kDocumentsKey)) return std::nullopt;
  line = without_leading_blanks(line.substr(kDocumentsKey.size()));
  if (!line.starts_with('=')) return std::nullopt;
  line = without_leading_blanks(line.substr(1));
  if (!line.starts_with('"')) return std::nullopt;
  line.remove_prefix(1);

  std::string value;
  bool closed = false;
  for (std::size_t i = 0; i < line.size() && !closed; ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      value.push_back(line[++i]);
    } else if (line[i] == '"') {
      closed = true;
    } else {
      value.push_back(line[i]);
    }
  }
  if (!closed) return std::nullopt;
  constexpr std::string_view kHome = "$HOME";
  if (std::string_view(value).starts_with(kHome)) {
    const std::string_view rest = std::string_view(value).substr(kHome.size());
    if (home.empty() || (!rest.empty() && rest.front() != '/')) return std::nullopt;
    const std::filesystem::path under_home = std::filesystem::path(rest).relative_path();
    return under_home.empty() ? home : home / under_home;
  }
  if (value.starts_with('/')) return std::filesystem::path(value);
  return std::nullopt;
}

std::optional<std::filesystem::path> documents_folder_in_file(const std::filesystem::path& file,
                                                              const std::filesystem::path& home) {
  std::ifstream lines(file);
  std::optional<std::filesystem::path> found;
  // The last line that names the folder counts, as when the shell reads the file.
  for (std::string line; std::getline(lines, line);) {
    if (auto folder = documents_folder_in_line(line, home)) found = std::move(folder);
  }
  return found;
}

}  // namespace

std::filesystem::path documents_folder(const EnvironmentLookup& environment) {
  if (auto folder = absolute_value_of(environment, kDocumentsKey.data())) return *folder;
  const std::filesystem::path home = absolute_value_of(environment, "HOME").value_or(std::filesystem::path());
  std::optional<std::filesystem::path> configuration = absolute_value_of(environment, "XDG_CONFIG_HOME");
  if (!configuration && !home.empty()) configuration = home / ".config";
  if (configuration) {
    if (auto folder = documents_folder_in_file(*configuration / "user-dirs.dirs", home)) return *folder;
  }
  return home.empty() ? std::filesystem::path() : home / "Documents";
}

ExportFolder export_folder(const std::filesystem::path& program_folder, const EnvironmentLookup& environment) {
  if (::access(program_folder.c_str(), W_OK) == 0) return {program_folder, ExportPlace::program_folder};
  const std::filesystem::path documents = documents_folder(environment);
  // Without a documents folder the export tries the program's folder and reports
  // that it cannot write there.
  if (documents.empty()) return {program_folder, ExportPlace::program_folder};
  return {documents, ExportPlace::documents_folder};
}

}  // namespace tarnlow
