/*
 * Checks what opening a CSV file does: each test drives the program through a Script and reads the
 * JSON dumps it returns. A queued "dialog" answer is what a later ("toolbar", 0) open receives as
 * the chosen file. "hold" keeps the background load from finishing, and "release" then "wait" let
 * it complete, so a dump taken in between shows the loading state. The tests cover encoding
 * detection and forcing, header and column widths, page and line counts, which buttons follow the
 * load, refusal of a second open, preview-only mode, cancelled or blocked opens, and the size
 * question for large files.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <regex>
#include <string>

#include "script_harness.h"

namespace tarnlow::testing {
namespace {

// "姓名,城市\r\n张三,北京\r\n李四,\"上海,浦东\"\r\n" in code page 936 (bytes from
// iconv -t GBK): 姓名 C3FB D0D5... written out byte by byte below.
const std::string kGbkFile =
    "\xd0\xd5\xc3\xfb,\xb3\xc7\xca\xd0\r\n"                        // 姓名,城市
    "\xd5\xc5\xc8\xfd,\xb1\xb1\xbe\xa9\r\n"                        // 张三,北京
    "\xc0\xee\xcb\xc4,\"\xc9\xcf\xba\xa3,\xc6\xd6\xb6\xab\"\r\n";  // 李四,"上海,浦东"

// The same table in UTF-8 with a byte-order mark and LF line ends.
const std::string kUtf8File =
    "\xef\xbb\xbf"
    "\xe5\xa7\x93\xe5\x90\x8d,\xe5\x9f\x8e\xe5\xb8\x82\n"                                // 姓名,城市
    "\xe5\xbc\xa0\xe4\xb8\x89,\xe5\x8c\x97\xe4\xba\xac\n"                                // 张三,北京
    "\xe6\x9d\x8e\xe5\x9b\x9b,\"\xe4\xb8\x8a\xe6\xb5\xb7,\xe6\xb5\xa6\xe4\xb8\x9c\"\n";  // 李四,"上海,浦东"

// Refusal text for any open that arrives while a background load runs; it is compared whole,
// including its \r\n.
const std::string kBusyMessage =
    "当前文件尚未加载完毕，不能连续打开新文件！\r\n如要立即打开新文件，可以关闭本程序后再尝试。";

// Builds a header plus rows "i,n<i>,i%7" (row 8 is "8,n8,1"). line_end also ends the header and
// the last row, so rows == 0 gives a header-only file that still ends with a line end.
std::string numbered_rows(int rows, const char* line_end = "\r\n") {
  std::string text = std::string("id,name,score") + line_end;
  for (int i = 1; i <= rows; ++i) {
    text += std::to_string(i) + ",n" + std::to_string(i) + "," + std::to_string(i % 7) + line_end;
  }
  return text;
}

// The GBK file is detected as Ansi (encoding_code 4) with CR LF separators. line_count 3 includes
// the header. The table puts an [ID] column before the fields, and the quoted "上海,浦东" stays one
// cell.
TEST(OpenFile, GbkFileShowsItsHeaderFirstPageAndTotals) {
  TemporaryFolder folder;
  const auto path = folder.write("城市.csv", kGbkFile);
  const auto result = Script().open(path)("dump").run();
  ASSERT_EQ(result.status, ScriptStatus::ok);
  const Json& dump = result.dumps.at(0);

  EXPECT_EQ(dump["caption"], "Tarnlow V2.3.1    当前文件：<城市.csv>");
  EXPECT_EQ(dump["controls"]["标签_编码"]["text"], "当前文档的编码被识别为<Ansi>");
  EXPECT_EQ(dump["controls"]["编辑框_预览"]["text"], "姓名,城市\r\n张三,北京\r\n李四,\"上海,浦东\"\r\n");
  EXPECT_EQ(dump["table"]["columns"], Json::parse(R"([["[ID]",37],["姓名",45],["城市",45]])"));
  EXPECT_EQ(table_rows(dump),
            (std::vector<std::vector<std::string>>{{"1", "张三", "北京"}, {"2", "李四", "上海,浦东"}}));
  // The combo lists the file's titles only, without [ID], and selects the first one.
  EXPECT_EQ(dump["combos"]["组合框_字段"], Json::parse(R"({"items":["姓名","城市"],"selected":0})"));
  EXPECT_EQ(dump["controls"]["标签_总页数"]["text"], "/1页,共2行(除标题行),以及2个字段");
  EXPECT_EQ(dump["controls"]["编辑框_页码"]["text"], "1");
  // Copied into a vector so the timing-dependent last entry can be checked by pattern and then
  // popped.
  std::vector<std::string> status_log = dump["status_log"];
  ASSERT_FALSE(status_log.empty());
  // The time and rate depend on the machine; full_load_report has its own test.
  EXPECT_TRUE(std::regex_match(status_log.back(),
                               std::regex(R"(全部数据加载完毕! \[耗时 \d+ 秒 \| 核心引擎载入效率 [\d,]+ 行/秒\])")))
      << status_log.back();
  status_log.pop_back();
  // The rest of the log must match exactly, beginning with an empty entry.
  EXPECT_EQ(status_log, (std::vector<std::string>{
                            "", "正在初始化系统环境...", "正在检查文件编码格式...", "正在加载预览信息...",
                            "正在检查换行控制符情况,这可能需要稍等一会儿...", "正在检查文件是否存在BOM头信息...",
                            "正在填写首页信息...", "正在全力加载数据！筛选及导出暂无法使用，请耐心等待加载完成..."}));
  EXPECT_TRUE(seven_buttons_enabled(dump));
  EXPECT_EQ(dump["state"]["is_idle"], 1);
  EXPECT_EQ(dump["state"]["encoding_code"], 4);
  EXPECT_EQ(dump["state"]["line_count"], 3);
  EXPECT_EQ(dump["state"]["all_lines"], 3);
  EXPECT_EQ(dump["state"]["total_pages"], 1);
  EXPECT_EQ(dump["state"]["line_separator"], "0d0a");
  EXPECT_EQ(dump["tab"], 0);
}

// The same table read from UTF-8 gives encoding_code 1 and separator "0a". The mark is kept out of
// the first title, so the columns equal the GBK case.
TEST(OpenFile, Utf8FileWithMarkShowsTheSameTableWithoutTheMark) {
  TemporaryFolder folder;
  const auto result = Script().open(folder.write("u.csv", kUtf8File))("dump").run();
  const Json& dump = result.dumps.at(0);
  EXPECT_EQ(dump["controls"]["标签_编码"]["text"], "当前文档的编码被识别为<Utf-8>");
  EXPECT_EQ(dump["table"]["columns"], Json::parse(R"([["[ID]",37],["姓名",45],["城市",45]])"));
  EXPECT_EQ(table_rows(dump),
            (std::vector<std::vector<std::string>>{{"1", "张三", "北京"}, {"2", "李四", "上海,浦东"}}));
  EXPECT_EQ(dump["combos"]["组合框_字段"]["items"], Json::array({"姓名", "城市"}));
  EXPECT_EQ(dump["state"]["encoding_code"], 1);
  EXPECT_EQ(dump["state"]["line_count"], 3);
  EXPECT_EQ(dump["state"]["line_separator"], "0a");
  // The preview shows the raw head, mark included.
  EXPECT_EQ(dump["controls"]["编辑框_预览"]["text"], "\xef\xbb\xbf姓名,城市\n张三,北京\n李四,\"上海,浦东\"\n");
}

// A header-only file with ten titles, one of them empty.
TEST(OpenFile, ColumnWidthsFollowTheTitleLength) {
  TemporaryFolder folder;
  // Titles of 1..6 and 10 bytes, an empty one, and 两字 (4 bytes) / 三个字 (6 bytes) in GBK.
  const auto path = folder.write("w.csv",
                                 "a,bb,ccc,dddd,eeeee,ffffff,,\xc1\xbd\xd7\xd6,\xc8\xfd\xb8\xf6\xd7\xd6,"
                                 "0123456789\r\n");
  const auto dump = Script().open(path)("dump").run().dumps.at(0);
  // Width follows the title's byte length, not its character count: 两字 (4 bytes) gets 45 like
  // dddd, and 三个字 (6 bytes) gets 48 like ffffff. The widths do not rise steadily: 5 bytes gives
  // 40, below the 45 for 4 bytes. An empty title gets 0.
  EXPECT_EQ(dump["table"]["columns"], Json::parse(R"([["[ID]",37],["a",20],["bb",30],["ccc",40],["dddd",45],
      ["eeeee",40],["ffffff",48],["",0],["两字",45],["三个字",48],["0123456789",80]])"));
  // With no data rows the label shows 0 pages and 0 rows. It still counts all 10 fields, empty
  // title included, while the column list has 11 entries because of [ID].
  EXPECT_EQ(dump["controls"]["标签_总页数"]["text"], "/0页,共0行(除标题行),以及10个字段");
  EXPECT_EQ(dump["combos"]["组合框_字段"]["items"].size(), 10u);
}

// Pages hold 20 rows, rounded up: 21 rows make 2 pages, and 1234 make 62 (61 full, one of 14). The
// label counts every row, with a thousands separator, while the table shows at most the first 20.
TEST(OpenFile, FirstPageHoldsAtMostTwentyRowsAndTheLabelCountsThemAll) {
  struct Case {
    int rows;
    std::size_t shown;
    const char* label;
    int total_pages;
  };
  // clang-format off
  const Case cases[] = {
      {0, 0, "/0页,共0行(除标题行),以及3个字段", 0},   {1, 1, "/1页,共1行(除标题行),以及3个字段", 1},
      {4, 4, "/1页,共4行(除标题行),以及3个字段", 1},   {20, 20, "/1页,共20行(除标题行),以及3个字段", 1},
      {21, 20, "/2页,共21行(除标题行),以及3个字段", 2}, {1234, 20, "/62页,共1,234行(除标题行),以及3个字段", 62},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    TemporaryFolder folder;
    const auto dump = Script().open(folder.write("n.csv", numbered_rows(c.rows)))("dump").run().dumps.at(0);
    EXPECT_EQ(dump["table"]["row_count"], c.shown);
    EXPECT_EQ(dump["controls"]["标签_总页数"]["text"], c.label);
    EXPECT_EQ(dump["state"]["total_pages"], c.total_pages);
    if (c.shown > 0) {
      // [ID] 1 comes first, then the file's own id 1, name n1 and score 1 % 7 = 1.
      EXPECT_EQ(table_rows(dump).front(), (std::vector<std::string>{"1", "1", "n1", "1"}));
      // The [ID] column numbers rows consecutively, so the last shown row carries the shown count.
      EXPECT_EQ(table_rows(dump).back().front(), std::to_string(c.shown));
    }
  }
}

// The header counts as a line, and a missing final line end does not drop the last line. In
// "h\n\n\nb\n" the two blank lines count, giving 4 lines. Every data line fits on page 1, so
// row_count is line_count - 1.
TEST(OpenFile, LineCountIsExactWhateverTheFileEndsWith) {
  struct Case {
    const char* name;
    std::string content;
    int line_count;
    const char* separator;
  };
  // clang-format off
  const Case cases[] = {
      {"LF with final LF", "h\na\nb\n", 3, "0a"},
      {"LF without final LF", "h\na\nb", 3, "0a"},
      {"CR only", "h\ra\rb\r", 3, "0d"},
      {"CR LF", "h\r\na\r\nb\r\n", 3, "0d0a"},
      {"empty lines kept", "h\n\n\nb\n", 4, "0a"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    const auto dump = Script().open(folder.write("c.csv", c.content))("dump").run().dumps.at(0);
    EXPECT_EQ(dump["state"]["line_count"], c.line_count);
    EXPECT_EQ(dump["state"]["all_lines"], c.line_count);
    EXPECT_EQ(dump["state"]["line_separator"], c.separator);
    EXPECT_EQ(dump["table"]["row_count"], c.line_count - 1);
  }
}

// On a mixed file the first page, read while the background load runs, shows the
// same rows as the lines the background load makes: no two lines in one row.
TEST(OpenFile, MixedLineEndsGiveTheSameRowsBeforeAndAfterTheBackgroundLoad) {
  TemporaryFolder folder;
  // Each of \r\n, \n and a lone \r ends one line, giving h, a, b, c, d, e: 6 lines, 5 rows, with b
  // as row 2.
  const auto path = folder.write("m.csv", "h\r\na\r\nb\nc\r\nd\re\r\n");
  const auto result =
      Script()("dialog", path.string())("hold")("toolbar", 0)("dump")("release")("wait")("click", "按钮_首页")("dump")
          .run();
  // The first dump is taken while the load is held. The second comes after 按钮_首页 redraws page 1
  // from the finished load.
  ASSERT_EQ(result.dumps.size(), 2u);
  const std::vector<std::string> expected{"1", "2", "3", "4", "5"};
  EXPECT_EQ(row_numbers(result.dumps[0]), expected);
  EXPECT_EQ(table_rows(result.dumps[0]), table_rows(result.dumps[1]));
  EXPECT_EQ(table_rows(result.dumps[0])[1], (std::vector<std::string>{"2", "b"}));
  EXPECT_EQ(result.dumps[1]["state"]["line_count"], 6);
}

// While the load is held, the page buttons are already enabled but 按钮_筛选 and 按钮_导出 are not.
// all_lines stays 0 until the load ends and then reads 4, the header plus three rows.
TEST(OpenFile, ButtonsFollowTheBackgroundLoad) {
  TemporaryFolder folder;
  const auto path = folder.write("b.csv", numbered_rows(3));
  const auto result =
      Script()("dialog", path.string())("hold")("toolbar", 0)("dump", "summary")("release")("wait")("dump", "summary")
          .run();
  const Json& loading = result.dumps.at(0);
  const Json& loaded = result.dumps.at(1);
  const Json& controls = loading["controls"];
  EXPECT_EQ(loading["state"]["is_idle"], 0);
  EXPECT_EQ(loading["state"]["all_lines"], 0);
  for (const char* page_button : {"按钮_前页", "按钮_首页", "按钮_后页", "按钮_尾页", "按钮_转至页"}) {
    EXPECT_TRUE(controls[page_button]["enabled"].get<bool>()) << page_button;
  }
  EXPECT_FALSE(controls["按钮_筛选"]["enabled"].get<bool>());
  EXPECT_FALSE(controls["按钮_导出"]["enabled"].get<bool>());
  EXPECT_EQ(loading["status"][0], "正在全力加载数据！筛选及导出暂无法使用，请耐心等待加载完成...");
  EXPECT_EQ(loaded["state"]["is_idle"], 1);
  EXPECT_EQ(loaded["state"]["all_lines"], 4);
  EXPECT_TRUE(seven_buttons_enabled(loaded));
}

// Every way to open a file is refused while the background load runs, and the
// refusal changes nothing of the document being loaded.
TEST(OpenFile, EveryOpenIsRefusedWhileTheBackgroundLoadRuns) {
  TemporaryFolder folder;
  const auto first = folder.write("first.csv", numbered_rows(3));
  const auto second = folder.write("second.csv", numbered_rows(5));
  // Pairs a label with the script steps that try to open a second time: a new dialog answer plus
  // the toolbar, an encoding radio click, or a drop. The dialog and drop lambdas capture second by
  // reference.
  struct EntryPoint {
    const char* name;
    std::function<void(Script&)> open_second;
  };
  const EntryPoint entry_points[] = {
      {"the dialog", [&](Script& script) { script("dialog", second.string())("toolbar", 0); }},
      {"a radio button", [](Script& script) { script("click", "单选框_utf8"); }},
      {"a drop", [&](Script& script) { script("drop", second.string()); }},
  };
  // Each entry point gets a fresh script. The first file's load is held, the second open is tried
  // and dumped, then the first load is released and awaited.
  for (const EntryPoint& entry : entry_points) {
    SCOPED_TRACE(entry.name);
    Script script;
    script("dialog", first.string())("hold")("toolbar", 0)("dump", "summary");
    entry.open_second(script);
    const auto result = script("dump", "summary")("release")("wait")("dump", "summary").run();
    const Json& before = result.dumps.at(0);
    const Json& refused = result.dumps.at(1);
    EXPECT_EQ(message_texts(refused), std::vector<std::string>{kBusyMessage});
    EXPECT_EQ(refused["caption"], before["caption"]);
    EXPECT_EQ(refused["state"]["file_path"], first.string());
    // The refused radio click leaves 单选框_utf8 unchecked and the detected encoding 4 in place. Once
    // released, the first file still finishes with its 4 lines.
    EXPECT_EQ(refused["controls"]["单选框_utf8"]["checked"], false);
    EXPECT_EQ(refused["state"]["encoding_code"], 4);
    EXPECT_EQ(result.dumps.at(2)["state"]["line_count"], 4);
  }
}

// Every third line ends in a lone \r and the others in \r\n. Preview-only is set before the open,
// so tab 1 shows the first 500 bytes and the label counts all 1,234 lines. No columns are built,
// all_lines stays 0, and the log stops at the preview step.
TEST(OpenFile, PreviewOnlyShowsTheHeadAndCountsLinesExactly) {
  TemporaryFolder folder;
  std::string content;
  for (int i = 0; i < 1234; ++i) content += "line " + std::to_string(i) + (i % 3 == 0 ? "\r" : "\r\n");
  const auto path = folder.write("p.csv", content);
  const auto dump = Script()("click", "选择框_仅预览")("dialog", path.string())("toolbar", 0)("dump").run().dumps.at(0);
  EXPECT_EQ(dump["tab"], 1);
  EXPECT_EQ(dump["controls"]["编辑框_预览"]["text"], content.substr(0, 500));
  EXPECT_EQ(dump["controls"]["标签_总页数"]["text"], "本文档共 1,234 行");
  EXPECT_EQ(dump["table"]["columns"], Json::array());
  EXPECT_EQ(dump["state"]["is_idle"], 1);
  EXPECT_EQ(dump["state"]["all_lines"], 0);
  EXPECT_TRUE(seven_buttons_enabled(dump));
  EXPECT_EQ(dump["status_log"].back(), "正在加载预览信息...");
}

// After a 45-row full load, a preview-only open of small.csv must clear the table and combo and
// disable the buttons, so none of them keeps acting on the 45-row file. Clicking 选择框_仅预览 again
// turns the mode off for the next open.
TEST(OpenFile, PreviewOnlyAfterAFullLoadLeavesNothingActingOnThePreviousFile) {
  TemporaryFolder folder;
  const auto full = folder.write("full.csv", numbered_rows(45));
  const auto small = folder.write("small.csv", numbered_rows(3));
  const auto result = Script()
                          .open(full)("click", "选择框_仅预览")("dialog", small.string())("toolbar", 0)("dump")(
                              "click", "选择框_仅预览")("dialog", small.string())("toolbar", 0)("wait")("dump")
                          .run();
  const Json& previewed = result.dumps.at(0);
  // small.csv has a header and 3 rows, so 4 lines.
  EXPECT_EQ(previewed["controls"]["标签_总页数"]["text"], "本文档共 4 行");
  EXPECT_EQ(previewed["tab"], 1);
  EXPECT_EQ(previewed["table"]["columns"], Json::array());
  EXPECT_EQ(previewed["table"]["row_count"], 0);
  EXPECT_EQ(previewed["combos"]["组合框_字段"]["items"], Json::array());
  EXPECT_EQ(previewed["state"]["all_lines"], 0);
  EXPECT_FALSE(seven_buttons_enabled(previewed));
  // The next full load brings everything back.
  const Json& loaded = result.dumps.at(1);
  EXPECT_EQ(row_numbers(loaded), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_TRUE(seven_buttons_enabled(loaded));
}

// Radio clicks reload the open file in the forced encoding. The caption stays the same and the
// clicked radio stays checked.
TEST(OpenFile, ForcedEncodingReloadsTheFileWithoutDetection) {
  TemporaryFolder folder;
  // Its one well-formed sequence makes it UTF-8 for detection; the radio buttons
  // force either encoding whatever detection says.
  const auto path = folder.write("a.csv", "name,city\r\nzhang,\xe5\x8c\x97\xe4\xba\xac\r\n");
  const auto result =
      Script()
          .open(path)("dump")("click", "单选框_utf8")("wait")("dump")("click", "单选框_ansi")("wait")("dump")
          .open(path)("dump")
          .run();
  ASSERT_EQ(result.dumps.size(), 4u);
  const Json& detected = result.dumps[0];
  const Json& as_utf8 = result.dumps[1];
  const Json& as_ansi = result.dumps[2];
  const Json& reopened = result.dumps[3];
  EXPECT_EQ(detected["state"]["encoding_code"], 1);
  EXPECT_EQ(as_utf8["state"]["encoding_code"], 1);
  EXPECT_EQ(as_utf8["controls"]["标签_编码"]["text"], "当前文档的编码被识别为<Utf-8>");
  EXPECT_EQ(table_rows(as_utf8), (std::vector<std::vector<std::string>>{{"1", "zhang", "北京"}}));
  EXPECT_EQ(as_utf8["caption"], detected["caption"]);
  EXPECT_TRUE(as_utf8["controls"]["单选框_utf8"]["checked"].get<bool>());
  EXPECT_EQ(as_ansi["state"]["encoding_code"], 4);
  EXPECT_TRUE(as_ansi["controls"]["单选框_ansi"]["checked"].get<bool>());
  // 北京 read as code page 936: E5 8C is 鍖, 97 E4 is 椾, BA AC is 含.
  EXPECT_EQ(table_rows(as_ansi), (std::vector<std::vector<std::string>>{{"1", "zhang", "鍖椾含"}}));
  EXPECT_FALSE(as_ansi["controls"]["单选框_utf8"]["checked"].get<bool>());
  // A fresh open drops the forced choice: no radio is checked and detection gives encoding 1
  // again.
  EXPECT_FALSE(reopened["controls"]["单选框_ansi"]["checked"].get<bool>());
  EXPECT_EQ(reopened["state"]["encoding_code"], 1);
}

// With no file chosen, a radio click does not stay checked, leaves encoding_code 0 and raises no
// message.
TEST(OpenFile, RadioButtonsLoadNothingBeforeAFileIsChosen) {
  const auto dump = Script()("click", "单选框_utf8")("dump").run().dumps.at(0);
  EXPECT_FALSE(dump["controls"]["单选框_utf8"]["checked"].get<bool>());
  EXPECT_EQ(dump["state"]["encoding_code"], 0);
  EXPECT_EQ(dump["messages"], Json::array());
  EXPECT_EQ(dump["table"]["columns"], Json::array());
}

// A "dialog" step with no path answers the dialog with a cancel, so file_path and caption keep the
// earlier file. A later radio click reloads that file, which still shows its 2 rows.
TEST(OpenFile, CancelledDialogKeepsTheCurrentFile) {
  TemporaryFolder folder;
  const auto path = folder.write("keep.csv", numbered_rows(2));
  const auto result =
      Script().open(path)("dialog")("toolbar", 0)("dump", "summary")("click", "单选框_ansi")("wait")("dump").run();
  EXPECT_EQ(result.dumps.at(0)["state"]["file_path"], path.string());
  EXPECT_EQ(result.dumps.at(0)["caption"], "Tarnlow V2.3.1    当前文件：<keep.csv>");
  EXPECT_EQ(result.dumps.at(1)["table"]["row_count"], 2);
}

// An empty separator stops the open with a message before the dialog is used, so file_path stays
// empty. After the separator is set to one blank, the next toolbar open takes the same queued
// answer.
TEST(OpenFile, EmptySeparatorStopsTheOpenBeforeTheDialog) {
  TemporaryFolder folder;
  const auto path = folder.write("x.csv", numbered_rows(2));
  const auto result = Script()("type", "编辑框_分隔符", "")("dialog", path.string())("toolbar", 0)("dump", "summary")(
                          "type", "编辑框_分隔符", " ")("toolbar", 0)("wait")("dump", "summary")
                          .run();
  EXPECT_EQ(message_texts(result.dumps.at(0)), std::vector<std::string>{"请先指定分隔符"});
  EXPECT_EQ(result.dumps.at(0)["state"]["file_path"], "");
  // The dialog's answer is still queued: a single blank is a separator.
  EXPECT_EQ(result.dumps.at(1)["state"]["file_path"], path.string());
}

class LargeFile : public ::testing::Test {
 protected:
  // A sparse file: no disk space, zeros when read.
  std::filesystem::path sparse_file(const char* name, off_t size) {
    const auto path = folder_.write(name, "");
    EXPECT_EQ(::truncate(path.c_str(), size), 0);
    return path;
  }
  TemporaryFolder folder_;
};

// The size question appears only above 500000000 bytes: at_limit is opened without it, and above
// triggers it.
TEST_F(LargeFile, SizeQuestionComesOnlyAboveTheLimitAndCancelTakesTheOpenBack) {
  const auto previous = folder_.write("previous.csv", kUtf8File);
  const auto at_limit = sparse_file("at_limit.csv", 500000000);
  const auto above = sparse_file("above.csv", 500000001);
  const std::string question =
      "将要打开的文件体积较大，加载全部数据耗时较长，并且程序有可能崩溃！\r\n您确认将要打开该文件吗？";

  // The earlier file is forced to UTF-8 first, so keeping encoding 1 and the checked radio proves
  // that the cancelled open changed nothing.
  const auto cancelled = Script()
                             .open(previous)("click", "单选框_utf8")("wait")("dump", "summary")(
                                 "dialog", above.string())("answer", "cancel")("toolbar", 0)("dump", "summary")
                             .run();
  const Json& before = cancelled.dumps.at(0);
  const Json& after = cancelled.dumps.at(1);
  ASSERT_EQ(after["messages"].size(), 1u);
  // The message entry records its text together with the buttons and the answer given.
  EXPECT_EQ(after["messages"][0], Json({{"text", question}, {"buttons", 1}, {"answer", 1}}));
  EXPECT_EQ(after["caption"], before["caption"]);
  EXPECT_EQ(after["state"]["file_path"], previous.string());
  EXPECT_EQ(after["state"]["encoding_code"], 1);
  EXPECT_TRUE(after["controls"]["单选框_utf8"]["checked"].get<bool>());
  EXPECT_EQ(after["table"], before["table"]);

  const auto accepted = Script()("dialog", above.string())("answer", "ok")("toolbar", 0)("wait")("dump", "summary")(
                            "dialog", at_limit.string())("toolbar", 0)("wait")("dump", "summary")
                            .run();
  EXPECT_EQ(message_texts(accepted.dumps.at(0)), std::vector<std::string>{question});
  // The sparse file is all zeros with no line end, so it counts as a single line.
  EXPECT_EQ(accepted.dumps.at(0)["state"]["line_count"], 1);
  // The at_limit open raises no message at all.
  EXPECT_EQ(accepted.dumps.at(1)["messages"], Json::array());
  EXPECT_EQ(accepted.dumps.at(1)["caption"], "Tarnlow V2.3.1    当前文件：<at_limit.csv>");
}

}  // namespace
}  // namespace tarnlow::testing
