#include "script_harness.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

namespace tarnlow::testing {

Script& Script::open(const std::filesystem::path& path) {
  return (*this)("dialog", path.string())("toolbar", 0)("wait");
}

Script::Result Script::run(const std::filesystem::path& program_folder) const {
  std::string text;
  for (const std::string& line : lines_) text += line + "\n";
  std::istringstream script(text);
  std::ostringstream dumps;
  std::ostringstream errors;
  Result result{run_script(script, dumps, errors, program_folder, file_to_open_), {}, errors.str()};
  std::istringstream lines(dumps.str());
  for (std::string line; std::getline(lines, line);) result.dumps.push_back(Json::parse(line));
  return result;
}

TemporaryFolder::TemporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tarnlow-test-XXXXXX").string();
  path_ = ::mkdtemp(pattern.data());
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  // Tests may have taken permissions away; give them back so everything goes.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    if (!it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   ignored);
    }
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TemporaryFolder::write(std::string_view name, std::string_view bytes) const {
  const std::filesystem::path file = path_ / std::filesystem::path(std::string(name));
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file;
}

namespace {

void set_environment(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

}  // namespace

ScopedEnvironment::ScopedEnvironment(const Values& values) {
  for (const auto& [name, value] : values) {
    const char* before = std::getenv(name.c_str());
    saved_.emplace_back(name, before != nullptr ? std::optional<std::string>(before) : std::nullopt);
    set_environment(name, value);
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) set_environment(it->first, it->second);
}

std::filesystem::path fixture(std::string_view name) {
  return std::filesystem::path(TARNLOW_FIXTURES_DIR) / std::string(name);
}

std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::vector<std::string>> table_rows(const Json& dump) {
  return dump.at("table").at("rows").get<std::vector<std::vector<std::string>>>();
}

std::vector<std::string> row_numbers(const Json& dump) {
  std::vector<std::string> numbers;
  for (const auto& row : table_rows(dump)) numbers.push_back(row.at(0));
  return numbers;
}

std::vector<std::string> message_texts(const Json& dump) {
  std::vector<std::string> texts;
  for (const Json& message : dump.at("messages")) texts.push_back(message.at("text"));
  return texts;
}

bool seven_buttons_enabled(const Json& dump) {
  const Json& controls = dump.at("controls");
  const bool first = controls.at("按钮_筛选").at("enabled");
  for (const char* name : {"按钮_前页", "按钮_首页", "按钮_后页", "按钮_尾页", "按钮_导出", "按钮_转至页"}) {
    EXPECT_EQ(controls.at(name).at("enabled").get<bool>(), first) << name;
  }
  return first;
}

}  // namespace tarnlow::testing
