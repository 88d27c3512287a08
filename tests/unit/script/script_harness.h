#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "front/headless/script_driver.h"
#include "test_files.h"

namespace tarnlow::testing {

using Json = nlohmann::json;

// A tarnlow-script session built line by line, run in this process.
class Script {
 public:
  // One action: its name and its arguments, written as one JSON line.
  template <typename... Arguments>
  Script& operator()(std::string_view action, Arguments&&... arguments) {
    lines_.push_back(Json::array({std::string(action), Json(std::forward<Arguments>(arguments))...}).dump());
    return *this;
  }
  Script& raw(std::string line) {
    lines_.push_back(std::move(line));
    return *this;
  }
  // Opens the file through the toolbar's dialog and waits for the background load.
  Script& open(const std::filesystem::path& path);
  // The program is started with the file on its command line.
  Script& started_with(const std::filesystem::path& path) {
    file_to_open_ = path.string();
    return *this;
  }

  struct Result {
    ScriptStatus status;
    std::vector<Json> dumps;
    std::string errors;
  };
  Result run(const std::filesystem::path& program_folder = std::filesystem::temp_directory_path()) const;

 private:
  std::vector<std::string> lines_;
  std::optional<std::string> file_to_open_;
};

std::filesystem::path fixture(std::string_view name);

// The texts of the table's rows in a dump.
std::vector<std::vector<std::string>> table_rows(const Json& dump);
// The [ID] column of the table's rows in a dump.
std::vector<std::string> row_numbers(const Json& dump);
// The titles of the table's columns in a dump, "[ID]" first.
std::vector<std::string> column_titles(const Json& dump);
// The texts of the separator box and of the totals label in a dump.
std::string separator_box(const Json& dump);
std::string totals(const Json& dump);
// The texts of the messages in a dump.
std::vector<std::string> message_texts(const Json& dump);
// Whether the seven buttons of filter, paging, export and Go are all enabled (true),
// all disabled (false); fails the test when they disagree.
bool seven_buttons_enabled(const Json& dump);
// A dump less what depends on timing: the status bar, which reports the time a
// load took, and the window thread's longest pause.
Json without_timing(Json dump);

}  // namespace tarnlow::testing
