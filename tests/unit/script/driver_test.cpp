/*
 * Each test drives the program through the script harness, which runs a list of commands and
 * returns a status, the JSON dumps taken along the way and any error text. The first test checks
 * the form as created, before any file is opened. The second checks that a bad line stops the
 * script with a "malformed" status. The third runs the built binary as its own process, feeding it
 * a script on standard input and checking its exit status and how many lines it prints.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "script_harness.h"

namespace tarnlow::testing {
namespace {

TEST(Driver, FirstDumpShowsTheFormAsCreated) {
  const auto result = Script()("dump").run();
  ASSERT_EQ(result.status, ScriptStatus::ok);
  ASSERT_EQ(result.dumps.size(), 1u);
  const Json& dump = result.dumps[0];
  EXPECT_EQ(dump["caption"], "Tarnlow  V2.3.1");

  struct Expected {
    const char* control;
    const char* text;
    bool enabled;
    bool visible;
  };
  // Of these controls only 编辑框_页码 starts disabled, and only 按钮_转至页 and 按钮_打开 start hidden; every
  // other control is enabled and visible.
  const Expected expected[] = {
      {"单选框_utf8", "强制以UTF-8渲染", true, true},
      {"单选框_ansi", "强制以ANSI渲染", true, true},
      {"选择框_仅预览", "只预览文件头部", true, true},
      {"标签1", "指定分隔符：", true, true},
      {"编辑框_分隔符", ",", true, true},
      {"标签_编码", "", true, true},
      {"标签_标题行", "标题行：", true, true},
      {"编辑框_标题行", "", true, true},
      {"标签_草稿注释1", "[预览]是不经结构化解析原样呈现的文档前500个字节，方便快速预览文档概况", true, true},
      {"编辑框_预览", "", true, true},
      {"按钮_首页", "首页 |<", true, true},
      {"按钮_前页", "前页 <<", true, true},
      {"编辑框_页码", "", false, true},
      {"按钮_转至页", "Go", true, false},
      {"标签_总页数", "", true, true},
      {"按钮_打开", "打开CSV文件", true, false},
      {"按钮_后页", ">> 后页", true, true},
      {"按钮_尾页", ">| 尾页", true, true},
      {"分组框1", "筛选（完毕后有提示，超大数据时请耐心等待）", true, true},
      {"编辑框_值", "", true, true},
      {"按钮_筛选", "筛选", true, true},
      {"按钮_导出", "导出筛选结果", true, true},
      {"选择框_所有字段", "所有字段", true, true},
      {"选择框_正则", "正则", true, true},
      {"选择框_区分大小写", "区分大小写", true, true},
      {"选择框_结果中筛选", "在结果中筛选", true, true},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.control);
    // at() rather than operator[] so that a control missing from the dump fails the test instead
    // of reading null.
    const Json& control = dump["controls"].at(e.control);
    EXPECT_EQ(control["text"], e.text);
    EXPECT_EQ(control["enabled"], e.enabled);
    EXPECT_EQ(control["visible"], e.visible);
  }
  EXPECT_EQ(dump["controls"]["单选框_utf8"]["checked"], false);
  EXPECT_EQ(dump["combos"]["组合框_运算符"]["items"], Json::array({"包含", "=", ">", "<", "≥", "≤"}));
  EXPECT_EQ(dump["combos"]["组合框_运算符"]["selected"], 0);
  // -1 means no item is selected, while the operator combo starts on its first item, 包含.
  EXPECT_EQ(dump["combos"]["组合框_字段"]["selected"], -1);
  EXPECT_EQ(dump["timers"]["时钟"], 0);
  EXPECT_EQ(dump["timers"]["时钟_版权"], 60000);
  EXPECT_EQ(dump["tab"], 0);
  EXPECT_EQ(dump["progress"], Json::parse(R"({"min":0,"max":100,"pos":0})"));
  EXPECT_EQ(dump["state"]["is_idle"], 1);
  EXPECT_EQ(dump["state"]["encoding_code"], 0);
  EXPECT_EQ(dump["state"]["all_lines"], 0);
  EXPECT_EQ(dump["state"]["line_separator"], "");
  EXPECT_EQ(dump["state"]["file_path"], "");
}

TEST(Driver, MalformedLinesStopTheScriptAfterTheDumpsThatRan) {
  // The lines cover bad JSON, an unknown command or control, a command sent to the wrong kind of
  // control, index 6 past the six operators, month 13 and an unknown dump mode.
  const char* malformed[] = {
      R"(not json)",
      R"({"dump": 1})",
      R"(["fly"])",
      R"(["click", "按钮_不存在"])",
      R"(["click", "标签1"])",
      R"(["type", "按钮_筛选", "x"])",
      R"(["select", "组合框_运算符", 6])",
      R"(["answer", "maybe"])",
      R"(["clock", "2024-13-01T00:00:00"])",
      R"(["tick", "按钮_筛选"])",
      R"(["dump", "everything"])",
      R"(["wait", 5])",
  };
  for (const char* line : malformed) {
    SCOPED_TRACE(line);
    const auto result = Script()("dump").raw(line)("dump").run();
    EXPECT_EQ(result.status, ScriptStatus::malformed);
    EXPECT_EQ(result.dumps.size(), 1u);
    EXPECT_NE(result.errors.find("line 2"), std::string::npos) << result.errors;
  }
}

TEST(Driver, BinaryReadsStandardInputAndReportsExitStatus) {
  struct Case {
    const char* script;
    int exit_status;
    std::size_t dump_lines;
  };
  // A blank line is skipped, giving two dumps and exit 0; an unknown command gives exit 2 after
  // one dump; an empty script gives exit 0 and no output.
  const Case cases[] = {
      {"[\"dump\",\"summary\"]\n\n[\"dump\"]\n", 0, 2},
      {"[\"dump\"]\n[\"nonsense\"]\n", 2, 1},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    TemporaryFolder folder;
    const auto script = folder.write("script.jsonl", c.script);
    // Standard error is discarded so that the output holds only the dump lines, one per dump.
    const std::string command = std::string(TARNLOW_SCRIPT_BINARY) + " --program-dir " + folder.path().string() +
                                " < " + script.string() + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    const int status = pclose(pipe);
    // pclose returns a wait status, so WEXITSTATUS extracts the exit code from it.
    EXPECT_EQ(WEXITSTATUS(status), c.exit_status);
    EXPECT_EQ(static_cast<std::size_t>(std::count(output.begin(), output.end(), '\n')), c.dump_lines);
  }
}

}  // namespace
}  // namespace tarnlow::testing
