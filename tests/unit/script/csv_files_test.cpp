// CSV files as their writers meant them, opened as a user opens them (through
// tarnlow-script, in this process): csv-spectrum's suite with its expected values,
// and cases of our own for each rule of reading them.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/text_conversion.h"
#include "script_harness.h"

namespace tarnlow::testing {
namespace {

using Rows = std::vector<std::vector<std::string>>;

const std::string kExportName = "2024年3月5日14时7分9秒 export.csv";

// Each file of the suite with the records its JSON expects, by column title.
TEST(CsvFiles, CsvSpectrumReadsAsExpected) {
  const std::filesystem::path suite = fixture("csv-spectrum");
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(suite / "csvs")) {
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    ++files;
    nlohmann::ordered_json expected = nlohmann::ordered_json::parse(std::ifstream(suite / "json" / (name + ".json")));
    // One file's JSON is a single object rather than a list of them; and it gives a
    // phone number that its CSV does not hold (a slip of the suite's): the CSV's is
    // 2095257564 where the JSON says 1234567890.
    if (expected.is_object()) expected = nlohmann::ordered_json::array({expected});
    if (name == "location_coordinates") expected[0]["Contact Phone Number"] = "2095257564";

    const Json dump = Script().open(entry.path())("dump").run().dumps.at(0);
    EXPECT_EQ(separator_box(dump), ",");
    const std::vector<std::string> titles = column_titles(dump);
    std::vector<std::string> expected_titles{"[ID]"};
    for (const auto& [key, value] : expected[0].items()) expected_titles.push_back(key);
    EXPECT_EQ(titles, expected_titles);
    Rows expected_rows;
    for (std::size_t k = 0; k < expected.size(); ++k) {
      expected_rows.push_back({std::to_string(k + 1)});
      for (const auto& [key, value] : expected[k].items()) expected_rows.back().push_back(value.get<std::string>());
    }
    EXPECT_EQ(table_rows(dump), expected_rows);
    EXPECT_EQ(dump["state"]["line_count"], expected.size() + 1);
  }
  EXPECT_EQ(files, 12);
}

// The bytes of the cases in code page 936 are Python's "...".encode("gbk"):
// 名 C3 FB, 值 D6 B5, 東 96 7C, 亅 81 7C, 詜 D4 7C, ｜ A3 FC, 中 D6 D0; in UTF-8 中 is
// E4 B8 AD and ｜ EF BD 9C.
TEST(CsvFiles, EachRuleOfReading) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string separator;  // as the box shows it
    std::vector<std::string> titles;
    Rows rows;
    const char* totals;
  };
  // clang-format off
  const Case cases[] = {
      {"doubled quotes", "a,b\r\n1,\"say \"\"hi\"\"\"\r\n\"\"\"\",2\r\n", ",", {"[ID]", "a", "b"},
       {{"1", "1", "say \"hi\""}, {"2", "\"", "2"}}, "/1页,共2行(除标题行),以及2个字段"},
      {"a line break in quotes, LF", "a,b\n\"x\ny\",1\n2,3\n", ",", {"[ID]", "a", "b"},
       {{"1", "x\ny", "1"}, {"2", "2", "3"}}, "/1页,共2行(除标题行),以及2个字段"},
      {"a line break in quotes, CR LF", "a,b\r\n\"x\r\ny\",1\r\n2,3\r\n", ",", {"[ID]", "a", "b"},
       {{"1", "x\r\ny", "1"}, {"2", "2", "3"}}, "/1页,共2行(除标题行),以及2个字段"},
      {"a line break in quotes, CR", "a,b\r\"x\ry\",1\r2,3\r", ",", {"[ID]", "a", "b"},
       {{"1", "x\ry", "1"}, {"2", "2", "3"}}, "/1页,共2行(除标题行),以及2个字段"},
      {"a line break in the header", "\"a\nb\",c\n1,2\n", ",", {"[ID]", "a\nb", "c"}, {{"1", "1", "2"}},
       "/1页,共1行(除标题行),以及2个字段"},
      {"a quoted field at the end without a line end", "a,b\n1,\"x\ny\"", ",", {"[ID]", "a", "b"},
       {{"1", "1", "x\ny"}}, "/1页,共1行(除标题行),以及2个字段"},
      {"text after a closing quote", "a,b\n\"x\"y\"z,1\n", ",", {"[ID]", "a", "b"}, {{"1", "xy\"z", "1"}},
       "/1页,共1行(除标题行),以及2个字段"},
      {"a quote inside a field", "a,b\n5\" disk,1\n", ",", {"[ID]", "a", "b"}, {{"1", "5\" disk", "1"}},
       "/1页,共1行(除标题行),以及2个字段"},
      {"empty quoted fields", "a,b,c\n\"\",\"\",\"\"\n", ",", {"[ID]", "a", "b", "c"}, {{"1", "", "", ""}},
       "/1页,共1行(除标题行),以及3个字段"},
      {"tab, UTF-8", "名\t值\n\"a\tb\"\t\xe4\xb8\xad\n", "\\t", {"[ID]", "名", "值"}, {{"1", "a\tb", "中"}},
       "/1页,共1行(除标题行),以及2个字段"},
      {"tab, GBK", "\xc3\xfb\t\xd6\xb5\n1,5\t\xd6\xd0\n", "\\t", {"[ID]", "名", "值"}, {{"1", "1,5", "中"}},
       "/1页,共1行(除标题行),以及2个字段"},
      {"semicolon, UTF-8", "名;值\n1,5;\"x;y\"\n", ";", {"[ID]", "名", "值"}, {{"1", "1,5", "x;y"}},
       "/1页,共1行(除标题行),以及2个字段"},
      {"semicolon, GBK", "\xc3\xfb;\xd6\xb5\n\xd6\xd0;2\n", ";", {"[ID]", "名", "值"}, {{"1", "中", "2"}},
       "/1页,共1行(除标题行),以及2个字段"},
      {"| in GBK, after characters whose second byte is 7C", "\xc3\xfb|\xd6\xb5\n\x96\x7c|\x81\x7c\n\xd4\x7c|\xa3\xfc\n",
       "|", {"[ID]", "名", "值"}, {{"1", "東", "亅"}, {"2", "詜", "｜"}}, "/1页,共2行(除标题行),以及2个字段"},
      {"| in UTF-8", "名|值\n\xe4\xb8\xad|\xef\xbd\x9c\n", "|", {"[ID]", "名", "值"}, {{"1", "中", "｜"}},
       "/1页,共1行(除标题行),以及2个字段"},
      // The bill's preamble holds quotes: a quoted comma and a quote inside a value.
      {"a bill whose preamble holds quotes",
       "\"账单,2024\"\r\n备注:\"重要\"\r\n序号,金额,说明\r\n1,5.00,\"早餐,\r\n午餐\"\r\n2,3.00,无\r\n", ",",
       {"[ID]", "序号", "金额", "说明"}, {{"1", "1", "5.00", "早餐,\r\n午餐"}, {"2", "2", "3.00", "无"}},
       "/1页,共2行(除标题行),以及3个字段"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    const Json dump = Script().open(folder.write("f.csv", c.bytes))("dump").run().dumps.at(0);
    EXPECT_EQ(separator_box(dump), c.separator);
    EXPECT_EQ(column_titles(dump), c.titles);
    EXPECT_EQ(table_rows(dump), c.rows);
    EXPECT_EQ(totals(dump), c.totals);
    EXPECT_EQ(dump["combos"]["组合框_字段"]["items"], std::vector<std::string>(c.titles.begin() + 1, c.titles.end()));
  }
}

// A stray quote at line 3 of 100,000 lines: its record ends at its line end and
// reads as if the quote protected nothing; every other record reads as it
// should, and the status bar says where the quote stands.
TEST(CsvFiles, AQuoteThatNeverClosesSwallowsNothing) {
  std::string bytes = "编号,值\r\n1,a\r\n\"bad,3\r\n";
  for (int k = 4; k <= 100'000; ++k) bytes += std::to_string(k - 1) + ",\"\"\r\n";
  TemporaryFolder folder;
  const auto result = Script().open(folder.write("stray.csv", bytes))("dump")("click", "按钮_尾页")("dump").run();
  const Json& opened = result.dumps.at(0);
  EXPECT_EQ(totals(opened), "/5000页,共99,999行(除标题行),以及2个字段");
  const Rows rows = table_rows(opened);
  ASSERT_EQ(rows.size(), 20u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "1", "a"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"2", "\"bad", "3"}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"3", "3", ""}));
  const std::string status = opened["status"][0];
  EXPECT_TRUE(status.starts_with("全部数据加载完毕! [耗时 ")) << status;
  EXPECT_TRUE(status.ends_with("] 第3行的引号没有闭合，已按普通文本读取")) << status;
  EXPECT_EQ(table_rows(result.dumps.at(1)).back(), (std::vector<std::string>{"99999", "99999", ""}));
}

// The export of a tab-separated GBK file whose values hold commas, quotes and line
// breaks is RFC 4180 CSV that opens to the same table, every byte in GBK.
TEST(CsvFiles, TheExportReadsBackAsTheSameTable) {
  const std::string source = *utf8_in_ansi(
      "名称\t说明\t备注\r\n"
      "甲\t\"1,5\"\t5\" 软盘\r\n"
      "乙\t\"第一行\r\n第二行\"\t\"说 \"\"好\"\"\"\r\n"
      "丙\t\t末尾\r\n");
  TemporaryFolder data;
  TemporaryFolder program;
  const auto first =
      Script()
          .open(data.write("source.txt", source))("dump")("clock", "2024-03-05T14:07:09")("click", "按钮_导出")("wait")
          .run(program.path());
  const std::string exported = read_bytes(program.path() / kExportName);
  EXPECT_EQ(exported, *utf8_in_ansi("[ID],名称,说明,备注\r\n"
                                    "1,甲,\"1,5\",\"5\"\" 软盘\"\r\n"
                                    "2,乙,\"第一行\r\n第二行\",\"说 \"\"好\"\"\"\r\n"
                                    "3,丙,,末尾\r\n"));
  const Json reread = Script().open(data.write("exported.csv", exported))("dump").run().dumps.at(0);
  const Json& opened = first.dumps.at(0);
  EXPECT_EQ(separator_box(opened), "\\t");
  EXPECT_EQ(separator_box(reread), ",");
  // The export's rows carry their numbers as a first column of their own.
  std::vector<std::string> titles = column_titles(reread);
  titles.erase(titles.begin() + 1);
  EXPECT_EQ(titles, column_titles(opened));
  Rows rows = table_rows(reread);
  for (auto& row : rows) row.erase(row.begin() + 1);
  EXPECT_EQ(rows, table_rows(opened));
}

}  // namespace
}  // namespace tarnlow::testing
