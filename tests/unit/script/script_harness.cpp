/*
 * Runs tarnlow scripts in this process and reads their JSON dumps for the tests. Script::run joins
 * the queued action lines into one text, passes it to run_script, and parses each line written to
 * the dump stream as one dump. The remaining helpers pull fields such as rows, messages or control
 * texts out of those dumps.
 */
#include "script_harness.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

namespace tarnlow::testing {

Script& Script::open(const std::filesystem::path& path) {
  // The dialog answer is queued before toolbar button 0 opens the dialog, and "wait" makes later
  // actions see the loaded file.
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
  // Each output line is one dump; a line that is not valid JSON makes Json::parse throw.
  for (std::string line; std::getline(lines, line);) result.dumps.push_back(Json::parse(line));
  return result;
}

std::filesystem::path fixture(std::string_view name) {
  return std::filesystem::path(TARNLOW_FIXTURES_DIR) / std::string(name);
}

std::vector<std::vector<std::string>> table_rows(const Json& dump) {
  return dump.at("table").at("rows").get<std::vector<std::vector<std::string>>>();
}

std::vector<std::string> row_numbers(const Json& dump) {
  std::vector<std::string> numbers;
  for (const auto& row : table_rows(dump)) numbers.push_back(row.at(0));
  return numbers;
}

std::vector<std::string> column_titles(const Json& dump) {
  std::vector<std::string> titles;
  for (const Json& column : dump.at("table").at("columns")) titles.push_back(column.at(0));
  return titles;
}

std::string separator_box(const Json& dump) { return dump.at("controls").at("编辑框_分隔符").at("text"); }
std::string totals(const Json& dump) { return dump.at("controls").at("标签_总页数").at("text"); }

Json without_timing(Json dump) {
  dump.erase("status");
  dump.erase("status_log");
  // Only the longest pause is dropped from "state", so the other state fields still compare.
  dump["state"].erase("longest_gap_ms");
  return dump;
}

std::vector<std::string> message_texts(const Json& dump) {
  std::vector<std::string> texts;
  for (const Json& message : dump.at("messages")) texts.push_back(message.at("text"));
  return texts;
}

bool seven_buttons_enabled(const Json& dump) {
  const Json& controls = dump.at("controls");
  // The filter button is the reference: each of the six others is checked against it, so a
  // mismatch fails the test, yet the filter button's flag is still returned.
  const bool first = controls.at("按钮_筛选").at("enabled");
  for (const char* name : {"按钮_前页", "按钮_首页", "按钮_后页", "按钮_尾页", "按钮_导出", "按钮_转至页"}) {
    EXPECT_EQ(controls.at(name).at("enabled").get<bool>(), first) << name;
  }
  return first;
}

}  // namespace tarnlow::testing
