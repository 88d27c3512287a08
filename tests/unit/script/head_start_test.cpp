/*
 * Tests the head start: the program decides and shows the first page from the first kHead bytes of
 * a file, then reads the whole file on another thread and corrects whatever the whole file
 * overturns. Scripts set the head size, hold that thread, open the file through the dialog and
 * toolbar button 0, and dump before the release, so those dumps see only what the head gave.
 * Comparing each run against one with a head of 0 shows that a head-started load ends as a
 * whole-file load does, apart from timing. The fixture test drives the window directly, to cut the
 * file short while the read is held.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "program_fixture.h"
#include "script_harness.h"
#include "ui/table_store.h"
#include "ui/window_operations.h"

namespace tarnlow::testing {
namespace {

// The head the tests decide the first page from: larger than the preview, smaller
// than every file below, so that each takes the head start.
constexpr int kHead = 700;

const std::string kBusyMessage =
    "当前文件尚未加载完毕，不能连续打开新文件！\r\n如要立即打开新文件，可以关闭本程序后再尝试。";

// Rows first..last of a table "id,name,score", without its header.
std::string numbered_rows(int first, int last, std::string_view line_end = "\n") {
  std::string text;
  for (int i = first; i <= last; ++i) {
    text += std::to_string(i) + ",n" + std::to_string(i) + "," + std::to_string(i % 7) + std::string(line_end);
  }
  return text;
}

std::vector<std::string> numbers(int first, int last) {
  std::vector<std::string> texts;
  for (int i = first; i <= last; ++i) texts.push_back(std::to_string(i));
  return texts;
}

// "名称,值" in UTF-8, then rows r1..r200 in ASCII, then five rows of "中文" in code
// page 936 (D6D0 CEC4, from iconv -t GBK): the head reads as UTF-8, the whole file
// does not.
std::string utf8_head_with_gbk_tail() {
  std::string text = "\xe5\x90\x8d\xe7\xa7\xb0,\xe5\x80\xbc\n";
  for (int i = 1; i <= 200; ++i) text += "r" + std::to_string(i) + "," + std::to_string(i) + "\n";
  // The 200 ASCII rows take 1584 bytes (9 rows of 5, 90 of 7, 101 of 9), so the tail lies far
  // beyond the 700-byte head.
  for (int i = 1; i <= 5; ++i) text += "\xd6\xd0\xce\xc4," + std::to_string(i) + "\n";
  return text;
}

// The last status text of a finished load, without its time and rate.
std::string corrections_in(const Json& dump) {
  const std::string status = dump["status"][0];
  const std::string end_of_report = "行/秒]";
  // The report ends at this text; whatever follows is one separator and then the corrections, and
  // substr(1) drops that separator.
  const std::size_t at = status.find(end_of_report);
  if (at == std::string::npos) return "no report: " + status;
  const std::string rest = status.substr(at + end_of_report.size());
  return rest.empty() ? rest : rest.substr(1);
}

TEST(HeadStart, FirstPageComesFromTheHeadAndPagesWhileTheWholeFileIsRead) {
  TemporaryFolder folder;
  const auto path = folder.write("rows.csv", "id,name,score\n" + numbered_rows(1, 300));
  const auto other = folder.write("other.csv", "a,b\n1,2\n");
  const auto result =
      Script()("head", kHead)("hold")("dialog", path.string())("toolbar", 0)("dump")("click", "按钮_后页")(
          "dialog", other.string())("toolbar", 0)("dump")("release")("wait")("dump")("click", "按钮_尾页")("dump")
          .run();
  ASSERT_EQ(result.status, ScriptStatus::ok) << result.errors;

  const Json& first = result.dumps.at(0);
  EXPECT_EQ(first["state"]["is_idle"], 0);
  EXPECT_EQ(row_numbers(first), numbers(1, 20));
  EXPECT_EQ(column_titles(first), (std::vector<std::string>{"[ID]", "id", "name", "score"}));
  // Only the head's rows are known yet: the totals count them.
  const std::int64_t head_records = first["state"]["line_count"];
  // line_count includes the header, so more than 21 shows the head held over a page of rows and
  // less than 301 that it did not hold the whole file; the totals give head_records - 1 rows.
  EXPECT_GT(head_records, 21);
  EXPECT_LT(head_records, 301);
  EXPECT_EQ(totals(first).substr(0, 1), "/");
  EXPECT_NE(totals(first).find("共" + std::to_string(head_records - 1) + "行"), std::string::npos) << totals(first);
  // Filtering stays disabled until the whole file is read, while paging already works on the
  // head's rows.
  EXPECT_FALSE(first["controls"]["按钮_筛选"]["enabled"]);
  EXPECT_TRUE(first["controls"]["按钮_后页"]["enabled"]);

  const Json& paged = result.dumps.at(1);
  EXPECT_EQ(paged["controls"]["编辑框_页码"]["text"], "2");
  EXPECT_EQ(row_numbers(paged), numbers(21, 40));
  // Opening other.csv during the held read only brings the busy message; the table stays on
  // rows.csv.
  EXPECT_EQ(message_texts(paged), std::vector<std::string>{kBusyMessage});

  const Json& loaded = result.dumps.at(2);
  EXPECT_EQ(loaded["state"]["is_idle"], 1);
  EXPECT_EQ(loaded["state"]["line_count"], 301);
  EXPECT_EQ(loaded["state"]["all_lines"], 301);
  // 300 rows at 20 a page make 15 pages, and the page the user moved to during the read is kept.
  EXPECT_EQ(totals(loaded), "/15页,共300行(除标题行),以及3个字段");
  EXPECT_EQ(loaded["controls"]["编辑框_页码"]["text"], "2");
  EXPECT_EQ(row_numbers(loaded), numbers(21, 40));
  EXPECT_EQ(corrections_in(loaded), "");
  EXPECT_TRUE(seven_buttons_enabled(loaded));

  const Json& last = result.dumps.at(3);
  EXPECT_EQ(last["controls"]["编辑框_页码"]["text"], "15");
  EXPECT_EQ(row_numbers(last), numbers(281, 300));
  // The last row of page 15 is record 300: [ID] 300, id 300, n300 and score 6.
  EXPECT_EQ(table_rows(last).back(), (std::vector<std::string>{"300", "300", "n300", "6"}));
}

TEST(HeadStart, EncodingTheWholeFileOverturnsIsCorrectedOnThePageTheUserIsOn) {
  TemporaryFolder folder;
  const auto path = folder.write("late.csv", utf8_head_with_gbk_tail());
  const auto result = Script()("head", kHead)("hold")("dialog", path.string())("toolbar", 0)("dump")(
                          "click", "按钮_后页")("release")("wait")("dump")("click", "按钮_尾页")("dump")
                          .run();
  ASSERT_EQ(result.status, ScriptStatus::ok) << result.errors;

  const Json& provisional = result.dumps.at(0);
  EXPECT_EQ(provisional["controls"]["标签_编码"]["text"], "当前文档的编码被识别为<Utf-8>");
  EXPECT_EQ(column_titles(provisional), (std::vector<std::string>{"[ID]", "名称", "值"}));

  const Json& corrected = result.dumps.at(1);
  EXPECT_EQ(corrected["controls"]["标签_编码"]["text"], "当前文档的编码被识别为<Ansi>");
  EXPECT_EQ(corrected["state"]["encoding_code"], 4);
  EXPECT_EQ(corrections_in(corrected), "编码已更正为<Ansi>");
  // The UTF-8 bytes of the header now read as code page 936, as a load that read
  // the whole file first shows them.
  EXPECT_NE(column_titles(corrected), column_titles(provisional));
  EXPECT_EQ(corrected["controls"]["编辑框_页码"]["text"], "2");
  EXPECT_EQ(row_numbers(corrected), numbers(21, 40));
  // 200 ASCII rows plus 5 tail rows make 205, which at 20 a page is 11 pages.
  EXPECT_EQ(totals(corrected), "/11页,共205行(除标题行),以及2个字段");

  const Json& last = result.dumps.at(2);
  EXPECT_EQ(table_rows(last).back(), (std::vector<std::string>{"205", "中文", "5"}));
}

TEST(HeadStart, EndsAsALoadThatReadTheWholeFileFirst) {
  std::string late_quote = "id,text\n" + numbered_rows(1, 30) + "31,\"";
  for (int i = 0; i < 200; ++i) late_quote += "line\n";
  late_quote += "end\"\n" + numbered_rows(32, 60);

  // The header and first line take 18 bytes and the eight 80-byte two-field lines take 640, so the
  // 700-byte head holds almost nothing of the twenty three-field lines that match "a,b,c".
  std::string late_header = "Report 2026\na,b,c\n";
  for (int i = 0; i < 8; ++i) late_header += std::string(77, 'x') + ",y\n";
  for (int i = 0; i < 20; ++i) late_header += std::to_string(i) + ",y,z\n";

  std::string late_separator = "a;b;c\n";
  for (int i = 0; i < 100; ++i) late_separator += std::to_string(i) + ";x;y\n";
  // The semicolon lines take 696 bytes, so the head is almost all semicolons, while 300 comma
  // lines follow it.
  for (int i = 0; i < 300; ++i) late_separator += std::to_string(i) + ",x\n";

  struct Case {
    const char* name;
    std::string content;
    std::string corrections;
  };
  const Case cases[] = {
      {"nothing overturned", "id,name,score\n" + numbered_rows(1, 300), ""},
      {"a code page 936 tail", utf8_head_with_gbk_tail(), "编码已更正为<Ansi>"},
      {"a line-end majority that turns", "id,name,score\r\n" + numbered_rows(1, 100, "\r\n") + numbered_rows(101, 400),
       "换行符已更正为<LF>"},
      {"a quote that closes past the head", late_quote, "跨行的引号字段已按全文重新划分"},
      {"a header line the head cannot tell", late_header, "标题行已更正为第2行"},
      {"a separator the rest of the file favours", late_separator, "分隔符已更正为<,>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    const auto path = folder.write("data.csv", c.content);
    // Each run takes three dumps, on the first page, the last page and the page before it, so the
    // final state is compared on several pages.
    const auto run = [&](int head) {
      return Script()("head", head)
          .open(path)("dump")("click", "按钮_尾页")("dump")("click", "按钮_前页")("dump")
          .run();
    };
    const auto whole_first = run(0);
    const auto head_first = run(kHead);
    ASSERT_EQ(whole_first.status, ScriptStatus::ok) << whole_first.errors;
    ASSERT_EQ(head_first.status, ScriptStatus::ok) << head_first.errors;
    // A whole-file load never reports a correction; the head-started one must report exactly the
    // case's own correction.
    EXPECT_EQ(corrections_in(whole_first.dumps.at(0)), "");
    EXPECT_EQ(corrections_in(head_first.dumps.at(0)), c.corrections);
    for (std::size_t k = 0; k < whole_first.dumps.size(); ++k) {
      SCOPED_TRACE("dump " + std::to_string(k));
      // without_timing removes the machine-dependent timing, so the remaining dump must match the
      // whole-file load exactly.
      EXPECT_EQ(without_timing(head_first.dumps.at(k)), without_timing(whole_first.dumps.at(k)));
    }
  }
}

TEST(HeadStart, ClosingWhileTheWholeFileIsReadEndsTheProgram) {
  TemporaryFolder folder;
  const auto path = folder.write("rows.csv", "id,name,score\n" + numbered_rows(1, 300));
  // The window is closed while the read is still held; an ok status means the program still ended
  // normally.
  const auto result = Script()("head", kHead)("hold")("dialog", path.string())("toolbar", 0)("close").run();
  EXPECT_EQ(result.status, ScriptStatus::ok) << result.errors;
}

// A file cut short after its head was shown can no longer be read whole: the
// read behind the first page says so, the document is given up as a page click
// that finds it cut gives it up, and the next file opens.
TEST_F(ProgramFixture, AFileCutShortBehindTheHeadIsReportedAndTheNextFileOpens) {
  TemporaryFolder folder;
  const auto path = folder.write("rows.csv", "id,name,score\n" + numbered_rows(1, 300));
  // The fixture sets the head size on the document directly instead of through a script.
  document().head_start_bytes = kHead;
  window_.hold_next_thread();
  window_.queue_dialog_answer(path.string());
  window_.click_toolbar_button(0);
  ASSERT_EQ(table_store().row_count(), 20);
  // The file is halved after its first page was shown but before the held read runs.
  std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
  window_.release_held_thread();
  ASSERT_TRUE(window_.wait_for_threads(std::chrono::seconds(60)));

  std::vector<std::string> messages;
  for (const auto& message : window_.take_messages()) messages.push_back(message.text);
  EXPECT_EQ(messages, std::vector<std::string>{"文件读取失败：文件在打开后被改动或截短！\r\n" + path.string()});
  // The document is given up: the caption is back to the base one, the table has no columns and
  // the program is idle again.
  EXPECT_EQ(window_.control(Control::主窗口).text, "Tarnlow  V2.3.1");
  EXPECT_EQ(table_store().column_count(), 0);
  EXPECT_EQ(document().is_idle, 1);

  // After the failure a new file opens normally, with one data row.
  window_.queue_dialog_answer(folder.write("next.csv", "a,b\n1,2\n").string());
  window_.click_toolbar_button(0);
  ASSERT_TRUE(window_.wait_for_threads(std::chrono::seconds(60)));
  EXPECT_EQ(table_store().row_count(), 1);
  EXPECT_EQ(document().is_idle, 1);
}

}  // namespace
}  // namespace tarnlow::testing
