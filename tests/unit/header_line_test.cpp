/*
 * Checks how a table's header line is chosen. It first tests the pure rule, header_line_by_rule,
 * by feeding it lines from memory through shape_of. It then drives the whole program through
 * Script and ProgramFixture, whose dumps show the header line, its edit box, columns, totals,
 * rows, combos and exports. Bill builds files that have lines above a table, and read_bill opens,
 * pages, filters and exports one, so each bill can be compared with the same table written alone.
 * The later tests change the header through its box: input that names no line, a busy document and
 * a file cut short after opening must each leave no stale table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/text_conversion.h"
#include "program_fixture.h"
#include "script_harness.h"
#include "table/header_line.h"

namespace tarnlow::testing {
namespace {

using Lines = std::vector<std::string>;

// Takes the left list by value, so the copy is extended and returned, and cases can chain blocks
// such as repeated(99, "title") + Lines{...}.
Lines operator+(Lines lines, const Lines& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// Callers pass nonnegative counts; the cast turns the int into the vector's size type.
Lines repeated(int times, const std::string& line) { return Lines(static_cast<std::size_t>(times), line); }

// The line end follows every line, the last one too, so each file ends with one; an empty list
// gives an empty string.
std::string joined(const Lines& lines, const std::string& line_end) {
  std::string text;
  for (const std::string& line : lines) text += line + line_end;
  return text;
}

// The rule over lines held in memory; `furthest` learns the last line it asked for.
RecordNumber header_of(const Lines& lines, std::int64_t* furthest = nullptr) {
  // The rule gets the line count and a callback taking a 1-based RecordNumber; value - 1 turns it
  // into an index, and at() throws rather than read past the list.
  return header_line_by_rule(static_cast<std::int64_t>(lines.size()), [&](RecordNumber line) {
    // Keeps the largest line asked for, so the caller must start the counter at 0 or below, and
    // asks out of order still report the furthest one.
    if (furthest != nullptr) *furthest = std::max(*furthest, line.value);
    return shape_of(lines.at(static_cast<std::size_t>(line.value - 1)), RecordFormat{}, EncodingCode::utf8);
  });
}

TEST(HeaderLineRule, LineShapes) {
  struct Case {
    const char* name;
    Lines lines;
    std::int64_t header;
  };
  // For example, 11 of the 20 lines after "a,b" read "1,2", which is most of them, so the header
  // is 2. With 10 it is not most, so the answer falls back to 1.
  const Case cases[] = {
      {"line 1 of two filled fields stays, whatever follows", {"a,b", "title", "x", "y"}, 1},
      {"key,value lines of a statement keep line 1",
       {"账号,6222", "户名,张三", "序号,日期,金额", "1,2024-01-02,5", "2,2024-01-05,7"},
       1},
      {"one title line", {"2024年销售报表", "地区,季度,销售额", "华东,Q1,100", "华南,Q1,90"}, 2},
      {"title, key:value lines and a dashed rule",
       {"支付宝交易记录明细查询", "账号:[someone@example.com]", "起始日期:[2021-10-01]    终止日期:[2021-11-01]",
        "-----交易记录明细列表-----", "交易号 ,金额 ,", "T1 ,15.00 ,", "T2 ,3.00 ,"},
       5},
      {"one value and trailing commas",
       {"微信支付账单明细,,,", ",,,", "----明细列表----,,,", "时间,类型,金额,备注", "10-31,消费,3.00,/"},
       4},
      {"an empty first line", {"", "a,b", "1,2"}, 2},
      {"a quoted comma leaves one field", {"\"报表,2024\"", "a,b", "1,2"}, 2},
      {"empty fields are not filled", {",,,", "a,,,", "a,b,,", "1,2,,"}, 3},
      {"a header at line 100", repeated(99, "title") + Lines{"a,b", "1,2"}, 100},
      {"a header past line 100", repeated(100, "title") + Lines{"a,b", "1,2"}, 1},
      {"nothing after the candidate", {"title", "a,b"}, 1},
      {"rows wider than the header", {"title", "a,b", "1,2,3", "4,5,6"}, 1},
      {"the first line of two filled fields is the only candidate",
       {"title", "a,b", "note", "c,d,e", "1,2,3", "4,5,6"},
       1},
      {"11 of the next 20 alike", Lines{"title", "a,b"} + repeated(11, "1,2") + repeated(30, "x"), 2},
      {"10 of the next 20 alike is not most", Lines{"title", "a,b"} + repeated(10, "1,2") + repeated(30, "x"), 1},
      {"a short table and its footer", {"title", "a,b", "1,2", "3,4", "5,6", "-----", "共3笔"}, 2},
      {"a short table shorter than its footer", {"title", "a,b", "1,2", "3,4", "-----", "共2笔"}, 1},
      {"a single column", {"name", "x", "y"}, 1},
      {"only preamble lines", {"报表", "日期:2024-01-01", "--------"}, 1},
      {"no lines", {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(header_of(c.lines).value, c.header);
  }
}

TEST(HeaderLineRule, ReadsLineOneAloneWhenItIsAHeaderAndNeverMoreThan120Lines) {
  struct Case {
    const char* name;
    Lines lines;
    std::int64_t furthest;
  };
  const Case cases[] = {
      {"a header on line 1", Lines{"a,b"} + repeated(500, "1,2"), 1},
      {"a header on line 100", repeated(99, "t") + Lines{"a,b"} + repeated(500, "1,2"), 120},
      {"no header at all", repeated(500, "t"), 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts at 0, so a rule that asked for nothing would report 0.
    std::int64_t furthest = 0;
    header_of(c.lines, &furthest);
    EXPECT_EQ(furthest, c.furthest);
  }
}

// The message each refused header change is expected to show while the document is busy; the \r\n
// inside it is part of the text.
const char kBusy[] = "当前文件尚未加载完毕，不能连续打开新文件！\r\n如要立即打开新文件，可以关闭本程序后再尝试。";
// The file name the export gets in the program folder once the script's clock is set as the
// scripts below set it.
const char kExportName[] = "2024年3月5日14时7分9秒 export.csv";

// column[0] is each column's title; the first column is always "[ID]".
std::vector<std::string> column_titles(const Json& dump) {
  std::vector<std::string> titles;
  for (const Json& column : dump["table"]["columns"]) titles.push_back(column[0]);
  return titles;
}

// The box holds text, so tests compare it with std::to_string of the header number.
std::string header_box(const Json& dump) { return dump["controls"]["编辑框_标题行"]["text"]; }
// The label gives the page count, the rows below the header and the field count.
std::string totals(const Json& dump) { return dump["controls"]["标签_总页数"]["text"]; }

// Rows are the lines after the header: the report's 4 lines with header 2 give 2 rows, and its 3
// fields follow the "[ID]" column.
TEST(HeaderLine, FoundWhenTheFileOpens) {
  struct Case {
    const char* name;
    std::string bytes;
    std::int64_t header;
    std::vector<std::string> titles;
    const char* totals;
    std::vector<std::string> first_row;  // empty: no rows
  };
  const Case cases[] = {
      {"a report with one title line",
       "2024年销售报表\r\n地区,季度,销售额\r\n华东,Q1,100\r\n华南,Q1,90\r\n",
       2,
       {"[ID]", "地区", "季度", "销售额"},
       "/1页,共2行(除标题行),以及3个字段",
       {"1", "华东", "Q1", "100"}},
      // Line 1 has two fields, so it stays the header until the user picks another.
      {"a bank statement of key,value lines",
       "账号,6222000011112222\r\n户名,张三\r\n币种,人民币\r\n起始日期,2024-01-01\r\n终止日期,2024-01-31\r\n"
       "序号,交易日期,摘要,收入,支出,余额\r\n1,2024-01-02,工资,5000.00,,5000.00\r\n",
       1,
       {"[ID]", "账号", "6222000011112222"},
       "/1页,共6行(除标题行),以及2个字段",
       {"1", "户名", "张三"}},
      {"rows wider than the header",
       "编号,名称\n1,甲,多余\n2,乙,多余,更多\n",
       1,
       {"[ID]", "编号", "名称"},
       "/1页,共2行(除标题行),以及2个字段",
       {"1", "1", "甲"}},
      {"rows wider than the header after a title",
       "清单\n编号,名称\n1,甲,多余\n2,乙,多余\n",
       1,
       {"[ID]", "清单"},
       "/1页,共3行(除标题行),以及1个字段",
       {"1", "编号"}},
      {"a single column", "城市\n北京\n上海\n", 1, {"[ID]", "城市"}, "/1页,共2行(除标题行),以及1个字段", {"1", "北京"}},
      {"only preamble lines",
       "报表\n日期:2024-01-01\n--------\n",
       1,
       {"[ID]", "报表"},
       "/1页,共2行(除标题行),以及1个字段",
       {"1", "日期:2024-01-01"}},
      {"an empty file", "", 1, {"[ID]", ""}, "/0页,共0行(除标题行),以及1个字段", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    // Each case writes its file in a fresh folder, and dumps.at(0) is the only dump taken.
    const Json dump = Script().open(folder.write("f.csv", c.bytes))("dump").run().dumps.at(0);
    EXPECT_EQ(dump["state"]["header_line"], c.header);
    EXPECT_EQ(header_box(dump), std::to_string(c.header));
    EXPECT_EQ(column_titles(dump), c.titles);
    EXPECT_EQ(totals(dump), c.totals);
    const auto rows = table_rows(dump);
    // An empty file gives no rows but still one column with an empty title.
    if (c.first_row.empty()) {
      EXPECT_TRUE(rows.empty());
    } else {
      ASSERT_FALSE(rows.empty());
      EXPECT_EQ(rows.front(), c.first_row);
    }
  }
}

// A bill: the lines above its table, and the table (header, rows and footer).
struct Bill {
  const char* name;
  Lines preamble;
  Lines table;
  const char* line_end;
  // Bytes put before the text and never converted, such as a byte-order mark.
  const char* mark;
  // When set, the joined UTF-8 text is converted with utf8_in_ansi before the mark is prepended.
  bool code_page_936;
  // A filter on a field right of the first, and the rows it finds.
  int field;
  int op;  // index in the operator list
  const char* value;
  // The "[ID]" values of the rows the filter leaves.
  std::vector<std::string> found;

  std::string bytes(bool with_preamble) const {
    const std::string text = joined(with_preamble ? preamble + table : table, line_end);
    return mark + (code_page_936 ? *utf8_in_ansi(text) : text);
  }
};

// An Alipay-style bill in code page 936: 25 payments of 1.00 to 25.00, then a rule
// and a count, which stay rows.
Bill alipay_bill() {
  // The header ends in " ,", so its last field is empty; the totals test below counts 5 fields.
  Lines table{"交易号  ,商家订单号  ,交易创建时间  ,金额（元）   ,备注 ,"};
  for (int k = 1; k <= 25; ++k) {
    // Zero-pads k to two digits: k = 7 gives n "07" and an amount of "7.00".
    const std::string n = (k < 10 ? "0" : "") + std::to_string(k);
    table.push_back("T00" + n + "  ,M00" + n + "  ,2021-10-" + n + " 10:00:00 ," + std::to_string(k) + ".00   , ,");
  }
  table.push_back("------------------------------------------------------------------------------------");
  table.push_back("共25笔记录");
  // Field 3 is the amount column, and operator 2 is ">" (see the filter test), so amounts above 20
  // leave rows 21 to 25.
  return {"alipay",
          {"支付宝交易记录明细查询", "账号:[someone@example.com]",
           "起始日期:[2021-10-01 00:00:00]    终止日期:[2021-11-01 00:00:00]",
           "---------------------------------交易记录明细列表------------------------------------"},
          table,
          "\r\n",
          "",
          true,
          3,
          2,
          "20",
          {"21", "22", "23", "24", "25"}};
}

// A WeChat-style bill in UTF-8 with a byte-order mark: 16 lines of one value and
// trailing commas above the header.
Bill wechat_bill() {
  // Each preamble line gets ten empty fields after its one value; an empty line becomes commas
  // alone.
  const std::string commas = ",,,,,,,,,,";
  Lines preamble;
  for (const char* line :
       {"微信支付账单明细", "微信昵称：[某人]", "起始时间：[2021-10-01 00:00:00] 终止时间：[2021-10-31 23:59:59]",
        "导出类型：[全部]", "导出时间：[2021-11-01 10:00:00]", "", "共3笔记录", "收入：1笔 100.00元",
        "支出：2笔 13.00元", "中性交易：0笔 0.00元", "注：", "1. 充值/提现/零钱通存取等交易，将计入中性交易",
        "2. 本明细仅展示当前账单中的交易", "3. 本明细仅供个人对账使用", "",
        "----------------------微信支付账单明细列表--------------------"}) {
    preamble.push_back(line + commas);
  }
  return {"wechat",
          preamble,
          {"交易时间,交易类型,交易对方,商品,收/支,金额(元),支付方式,当前状态,交易单号,商户单号,备注",
           "2021-10-31 20:01:02,商户消费,某店,/,支出,¥3.00,零钱,支付成功,4200001,1031001,/",
           "2021-10-30 12:00:00,转账,某人,/,收入,¥100.00,/,已存入零钱,1000002,/,/",
           "2021-10-29 08:30:00,商户消费,早餐店,/,支出,¥10.00,零钱,支付成功,4200003,1031003,/"},
          "\n",
          "\xef\xbb\xbf",
          false,
          4,
          1,
          "支出",
          {"1", "3"}};
}

// Three dumps (opened, last page, filtered) and the exported file's bytes.
struct BillRun {
  std::vector<Json> dumps;
  std::string exported;
};

// Opens the file, pages to the last page, filters and exports the result.
BillRun read_bill(const Bill& bill, bool with_preamble) {
  // The bill lives in one folder and the run in another, so the export is read from the program
  // folder.
  TemporaryFolder data;
  TemporaryFolder program;
  const auto path = data.write("bill.csv", bill.bytes(with_preamble));
  const auto result =
      Script()
          .open(path)("dump")("click", "按钮_尾页")("dump")("select", "组合框_字段", bill.field)(
              "select", "组合框_运算符", bill.op)("type", "编辑框_值", bill.value)("click", "按钮_筛选")("dump")(
              "clock", "2024-03-05T14:07:09")("click", "按钮_导出")("wait")
          .run(program.path());
  return {result.dumps, read_bytes(program.path() / kExportName)};
}

TEST(HeaderLine, ABillReadsAsItsTableWithoutTheLinesAboveIt) {
  for (const Bill& bill : {alipay_bill(), wechat_bill()}) {
    SCOPED_TRACE(bill.name);
    const BillRun whole = read_bill(bill, true);
    const BillRun table_alone = read_bill(bill, false);
    ASSERT_EQ(whole.dumps.size(), 3u);
    ASSERT_EQ(table_alone.dumps.size(), 3u);

    const Json& opened = whole.dumps[0];
    const auto header = static_cast<std::int64_t>(bill.preamble.size()) + 1;
    EXPECT_EQ(opened["state"]["header_line"], header);
    EXPECT_EQ(header_box(opened), std::to_string(header));
    EXPECT_EQ(table_alone.dumps[0]["state"]["header_line"], 1);
    // The lines above the header show in the raw preview only.
    const std::string preview = opened["controls"]["编辑框_预览"]["text"];
    EXPECT_NE(preview.find(bill.preamble.front()), std::string::npos);
    // whole.dumps[2] is the dump taken after the filter.
    EXPECT_EQ(row_numbers(whole.dumps[2]), bill.found);

    // Columns and their widths, first and last page, totals, field list, the
    // filter's result and the export: all as if the header were line 1.
    for (std::size_t i = 0; i < whole.dumps.size(); ++i) {
      SCOPED_TRACE("dump " + std::to_string(i));
      // Equal tables mean the lines above the header shape neither columns nor widths.
      EXPECT_EQ(whole.dumps[i]["table"], table_alone.dumps[i]["table"]);
      EXPECT_EQ(totals(whole.dumps[i]), totals(table_alone.dumps[i]));
      EXPECT_EQ(whole.dumps[i]["combos"]["组合框_字段"]["items"],
                table_alone.dumps[i]["combos"]["组合框_字段"]["items"]);
    }
    EXPECT_FALSE(whole.exported.empty());
    EXPECT_EQ(whole.exported, table_alone.exported);
  }
}

TEST(HeaderLine, AlipayBillTotalsAndLastPage) {
  const BillRun run = read_bill(alipay_bill(), true);
  // 27 rows are the 25 payments plus the rule and the count line, which take two pages.
  EXPECT_EQ(totals(run.dumps.at(0)), "/2页,共27行(除标题行),以及5个字段");
  EXPECT_EQ(column_titles(run.dumps[0]).at(4), "金额（元）   ");
  // The footer after the table stays rows: the last page ends with it.
  const auto last_page = table_rows(run.dumps.at(1));
  // 7 = 27 - 20, so the first page holds 20 rows.
  ASSERT_EQ(last_page.size(), 7u);
  EXPECT_EQ(last_page.front().at(0), "21");
  // A row shorter than the header is padded with empty cells after its "[ID]" of 27.
  EXPECT_EQ(last_page.back(), (std::vector<std::string>{"27", "共25笔记录", "", "", "", ""}));
  // The export's title record is the header line's fields, in the file's encoding.
  EXPECT_EQ(run.exported.substr(0, run.exported.find("\r\n")),
            *utf8_in_ansi("[ID],交易号  ,商家订单号  ,交易创建时间  ,金额（元）   ,备注 "));
}

const std::string kStatement =
    "账号,6222000011112222\r\n户名,张三\r\n币种,人民币\r\n起始日期,2024-01-01\r\n终止日期,2024-01-31\r\n"
    "序号,交易日期,摘要,收入,支出,余额\r\n"
    "1,2024-01-02,工资,5000.00,,5000.00\r\n2,2024-01-05,消费,,30.00,4970.00\r\n3,2024-01-09,转账,,500.00,4470.00\r\n";

TEST(HeaderLine, ChosenInTheBoxRebuildsTheTableFromThatLine) {
  TemporaryFolder data;
  TemporaryFolder program;
  // Steps: choose header 6, dump, filter field 4 with operator 2 and value "0", dump, export, then
  // choose header 1 and dump.
  const auto result = Script()
                          .open(data.write("statement.csv", kStatement))("type", "编辑框_标题行", "6")("dump")(
                              "select", "组合框_字段", 4)("select", "组合框_运算符", 2)("type", "编辑框_值", "0")(
                              "click", "按钮_筛选")("dump")("clock", "2024-03-05T14:07:09")(
                              "click", "按钮_导出")("wait")("type", "编辑框_标题行", "1")("dump")
                          .run(program.path());
  ASSERT_EQ(result.dumps.size(), 3u);

  const Json& chosen = result.dumps[0];
  const std::vector<std::string> titles{"[ID]", "序号", "交易日期", "摘要", "收入", "支出", "余额"};
  EXPECT_EQ(chosen["state"]["header_line"], 6);
  EXPECT_EQ(header_box(chosen), "6");
  EXPECT_EQ(column_titles(chosen), titles);
  // 3 rows = 9 lines - 6.
  EXPECT_EQ(totals(chosen), "/1页,共3行(除标题行),以及6个字段");
  // The page box goes back to 1 after the rebuild.
  EXPECT_EQ(chosen["controls"]["编辑框_页码"]["text"], "1");
  EXPECT_EQ(table_rows(chosen).front(),
            (std::vector<std::string>{"1", "1", "2024-01-02", "工资", "5000.00", "", "5000.00"}));
  // The field combo now lists the new header's six fields, and its selection is reset to the
  // first.
  EXPECT_EQ(chosen["combos"]["组合框_字段"]["items"], Json(std::vector<std::string>(titles.begin() + 1, titles.end())));
  EXPECT_EQ(chosen["combos"]["组合框_字段"]["selected"], 0);
  EXPECT_TRUE(message_texts(chosen).empty());
  EXPECT_TRUE(seven_buttons_enabled(chosen));

  // Field 4 is 支出, and row 1 has no amount there, so only rows 2 and 3 exceed 0.
  EXPECT_EQ(row_numbers(result.dumps[1]), (std::vector<std::string>{"2", "3"}));
  // Each exported record starts with its row's "[ID]", here 2 and 3.
  EXPECT_EQ(read_bytes(program.path() / kExportName),
            "[ID],序号,交易日期,摘要,收入,支出,余额\r\n"
            "2,2,2024-01-05,消费,,30.00,4970.00\r\n"
            "3,3,2024-01-09,转账,,500.00,4470.00\r\n");

  const Json& back = result.dumps[2];
  EXPECT_EQ(back["state"]["header_line"], 1);
  EXPECT_EQ(column_titles(back), (std::vector<std::string>{"[ID]", "账号", "6222000011112222"}));
  // 8 rows = 9 lines - 1, and the key,value lines give two fields.
  EXPECT_EQ(totals(back), "/1页,共8行(除标题行),以及2个字段");
}

TEST(HeaderLine, InputThatNamesNoLineIsIgnored) {
  TemporaryFolder data;
  Script script;
  script.open(data.write("statement.csv", kStatement))("type", "编辑框_标题行", "6")("dump");
  // The statement has 9 lines.
  const char* ignored[] = {"abc", "0", "-3", "10", "6.5", "", "  ", "+", "２", "99999999999999999999"};
  for (const char* text : ignored) script("type", "编辑框_标题行", text)("dump");
  const auto result = script.run();
  ASSERT_EQ(result.dumps.size(), std::size(ignored) + 1);
  for (std::size_t i = 0; i < std::size(ignored); ++i) {
    SCOPED_TRACE(std::string("typed \"") + ignored[i] + "\"");
    const Json& dump = result.dumps[i + 1];
    // The box is set back to 6 rather than left showing the typed text.
    EXPECT_EQ(header_box(dump), "6");
    EXPECT_EQ(dump["state"]["header_line"], 6);
    EXPECT_EQ(dump["table"], result.dumps[0]["table"]);
    EXPECT_EQ(totals(dump), totals(result.dumps[0]));
    EXPECT_TRUE(message_texts(dump).empty());
  }
}

TEST(HeaderLine, TheLastLineMakesATableWithoutRows) {
  TemporaryFolder data;
  const Json dump =
      Script()
          .open(data.write("statement.csv", kStatement))("type", "编辑框_标题行", "9")("click", "按钮_尾页")("dump")
          .run()
          .dumps.at(0);
  EXPECT_EQ(dump["state"]["header_line"], 9);
  // Zero rows give zero pages, yet the header's six fields stay columns.
  EXPECT_EQ(totals(dump), "/0页,共0行(除标题行),以及6个字段");
  EXPECT_EQ(dump["table"]["row_count"], 0);
}

TEST(HeaderLine, AChangeIsRefusedWhileTheDocumentIsBusy) {
  TemporaryFolder data;
  const Bill bill = alipay_bill();
  const auto path = data.write("bill.csv", bill.bytes(true));
  struct Case {
    const char* name;
    Script busy;  // leaves the found header (5) on view and the document busy
  };
  const Case cases[] = {
      {"while the background load runs", Script()("dialog", path.string())("hold")("toolbar", 0)},
      {"while an export is written", Script().open(path)("click", "按钮_导出")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, so each run starts from its case's own script.
    Script script = c.busy;
    TemporaryFolder program;
    // The header it already has is no change, and is not refused.
    const auto result = script("dump", "summary")("type", "编辑框_标题行", "5")("type", "编辑框_标题行", "1")(
                            "dump", "summary")("release")("wait")("dump", "summary")
                            .run(program.path());
    // Dumps: before typing, after both typings, and after release and wait.
    ASSERT_EQ(result.dumps.size(), 3u);
    const Json& refused = result.dumps[1];
    // Exactly one message, so typing the current header 5 added none.
    EXPECT_EQ(message_texts(refused), std::vector<std::string>{kBusy});
    EXPECT_EQ(header_box(refused), "5");
    EXPECT_EQ(refused["state"]["header_line"], 5);
    EXPECT_EQ(refused["table"], result.dumps[0]["table"]);
    // Once the work finishes, the header is still 5 and the title keeps its trailing spaces.
    EXPECT_EQ(result.dumps[2]["state"]["header_line"], 5);
    EXPECT_EQ(column_titles(result.dumps[2]).at(1), "交易号  ");
  }
}

class HeaderLineDuringAFilter : public ProgramFixture {};

// The filter dispatches events while it runs: a header line confirmed then is
// refused, and the filter finishes on the header it started with.
TEST_F(HeaderLineDuringAFilter, IsRefusedAndTheFilterGoesOn) {
  TemporaryFolder folder;
  // The queued answer is the path the dialog returns when toolbar button 0 opens a file.
  window_.queue_dialog_answer(folder.write("report.csv", "报表\r\n地区,销售额\r\n华东,100\r\n华南,90\r\n").string());
  window_.click_toolbar_button(0);
  ASSERT_TRUE(window_.wait_for_threads(std::chrono::seconds(30)));
  window_.select(Control::组合框_字段, 1);
  window_.select(Control::组合框_运算符, 2);  // ">"
  window_.type(Control::编辑框_值, "95");

  // Queued for later, so the typing runs only when some dispatch happens.
  window_.call_later(0, [this] { window_.type(Control::编辑框_标题行, "1"); });
  detail::next_dispatch_ms = 0;  // the filter's first dispatch runs the call
  window_.click(Control::按钮_筛选);

  std::vector<std::string> messages;
  for (const auto& message : window_.take_messages()) messages.push_back(message.text);
  // The refusal comes before the filter's own end message, so it happened while the filter ran.
  EXPECT_EQ(messages, (std::vector<std::string>{kBusy, "筛选结束,共找到 1 个结果"}));
  EXPECT_EQ(document().header_line.value, 2);
  EXPECT_EQ(window_.control(Control::编辑框_标题行).text, "2");
  // Only 100 exceeds 95, so 华东 is the single row left.
  ASSERT_EQ(table_store().row_count(), 1);
  EXPECT_EQ(table_store().cell(0, 1), "华东");
}

class HeaderLineOfAChangedFile : public ProgramFixture {};

// The rebuild reads the file again: one cut short since the open is reported, and
// the window goes back to showing no document.
TEST_F(HeaderLineOfAChangedFile, CutShortIsReported) {
  TemporaryFolder folder;
  const auto path = folder.write("statement.csv", kStatement);
  window_.queue_dialog_answer(path.string());
  window_.click_toolbar_button(0);
  ASSERT_TRUE(window_.wait_for_threads(std::chrono::seconds(30)));
  // The file is cut to 10 bytes after the open, so the rebuild that typing 6 starts reads less
  // than it expects.
  std::filesystem::resize_file(path, 10);

  detail::next_dispatch_ms = 0;  // the report may come while the table is rebuilt
  window_.type(Control::编辑框_标题行, "6");
  ASSERT_TRUE(window_.wait_for_threads(std::chrono::seconds(30)));

  std::vector<std::string> messages;
  for (const auto& message : window_.take_messages()) messages.push_back(message.text);
  EXPECT_EQ(messages, std::vector<std::string>{"文件读取失败：文件在打开后被改动或截短！\r\n" + path.string()});
  // An empty box and no columns or rows: the window shows no document.
  EXPECT_EQ(window_.control(Control::编辑框_标题行).text, "");
  EXPECT_EQ(table_store().column_count(), 0);
  EXPECT_EQ(table_store().row_count(), 0);
}

TEST(HeaderLine, EveryLoadFindsTheHeaderAfresh) {
  TemporaryFolder data;
  const auto path = data.write("bill.csv", alipay_bill().bytes(true));
  // In order: the header is chosen as 1, the ANSI radio reloads, an open follows a typed 2, and
  // preview-only is ticked before the last open and a typed 3.
  const auto result = Script()
                          .open(path)("type", "编辑框_标题行", "1")("dump", "summary")("click", "单选框_ansi")("wait")(
                              "dump", "summary")("type", "编辑框_标题行", "2")
                          .open(path)("dump", "summary")("click", "选择框_仅预览")
                          .open(path)("type", "编辑框_标题行", "3")("dump", "summary")
                          .run();
  ASSERT_EQ(result.dumps.size(), 4u);
  EXPECT_EQ(result.dumps[0]["state"]["header_line"], 1);
  for (const std::size_t reload : {1u, 2u}) {
    SCOPED_TRACE(reload);
    EXPECT_EQ(result.dumps[reload]["state"]["header_line"], 5);
    EXPECT_EQ(header_box(result.dumps[reload]), "5");
  }
  // A preview-only open leaves no table, so no header line either.
  EXPECT_EQ(header_box(result.dumps[3]), "");
  // Typing 3 with no table shows no message either.
  EXPECT_TRUE(message_texts(result.dumps[3]).empty());
}

}  // namespace
}  // namespace tarnlow::testing
