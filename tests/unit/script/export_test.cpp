/*
 * Drives the program through scripts that open a data file, set the clock, click 按钮_导出 and wait,
 * then checks the file written, its name, the message shown and what is left in the folders. Each
 * test gives the program a fresh temporary folder; the export lands there, or in the documents
 * folder under HOME when that folder cannot be used, and a write that cannot happen anywhere gives
 * a failure message instead. File checks compare raw bytes: an [ID] column numbering the records
 * from 1, CR LF line ends, and fields quoted again where they hold a comma, a quote or a line
 * break.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "base/text_conversion.h"
#include "script_harness.h"

namespace tarnlow::testing {
namespace {

// The success message names the file written.
std::string success(const std::string& name) { return "导出成功！请查看本程序所在文件夹下的<" + name + ">"; }

// Header 城市,备注 and four rows in code page 936: a value with a comma, one with
// quotes, one with a line break, and an empty last value. The quotes that protect
// them in the source go with the split, and the export puts them back.
const std::string kGbkSource =
    "\xb3\xc7\xca\xd0,\xb1\xb8\xd7\xa2\r\n"  // 城市,备注
    "\xb1\xb1\xbe\xa9,\"a,b\"\r\n"           // 北京,"a,b"
    "x,\"say \"\"hi\"\"\"\r\n"               // x,"say ""hi"""
    "z,\"1\n2\"\r\n"                         // z,"1<LF>2"
    "y,\r\n";                                // y,

// Both cases hold the same table, once in code page 936 and once as UTF-8 with a byte order mark,
// and each export must come out in its own source's encoding; the UTF-8 expectation carries no
// mark.
TEST(Export, WritesWhatTheTableShowsInTheSourceEncoding) {
  struct Case {
    const char* name;
    std::string source;
    std::string expected;
  };
  const std::string expected_text =
      "[ID],城市,备注\r\n"
      "1,北京,\"a,b\"\r\n"
      "2,x,\"say \"\"hi\"\"\"\r\n"
      "3,z,\"1\n2\"\r\n"
      "4,y,\r\n";
  // The first expectation is the UTF-8 text turned into code page 936, with the optional from
  // utf8_in_ansi dereferenced directly.
  const Case cases[] = {
      {"code page 936", kGbkSource, *utf8_in_ansi(expected_text)},
      {"UTF-8 with mark", "\xef\xbb\xbf" + ansi_to_utf8(kGbkSource), expected_text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder program;
    TemporaryFolder data;
    // The clock is set before the click because the file name comes from it: 2024-03-05T14:07:09
    // gives "2024年3月5日14时7分9秒 export.csv".
    const auto result = Script()
                            .open(data.write("s.csv", c.source))("clock", "2024-03-05T14:07:09")(
                                "click", "按钮_导出")("wait")("dump", "summary")
                            .run(program.path());
    EXPECT_EQ(message_texts(result.dumps.at(0)),
              std::vector<std::string>{success("2024年3月5日14时7分9秒 export.csv")});
    // Checked after the wait, the export button must again read 导出筛选结果 once the export has ended.
    EXPECT_EQ(result.dumps.at(0)["controls"]["按钮_导出"]["text"], "导出筛选结果");
    EXPECT_EQ(read_bytes(program.path() / "2024年3月5日14时7分9秒 export.csv"), c.expected);
    // Nothing else is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(program.path()), {}), 1);
  }
}

// 45 rows at 20 a page: after one page-forward click rows 21..40 are on view, and with no filter
// the export writes just that page; at 11:00, operator item 1 with value 17 leaves one row, and
// the second export writes only that result.
TEST(Export, AfterAFilterTheResultIsWrittenAndWithoutOneThePage) {
  TemporaryFolder program;
  TemporaryFolder data;
  std::string content = "n\r\n";
  for (int i = 1; i <= 45; ++i) content += std::to_string(i) + "\r\n";
  const auto path = data.write("n.csv", content);
  Script()
      .open(path)("clock", "2024-03-05T10:00:00")("click", "按钮_后页")("click", "按钮_导出")("wait")(
          "clock", "2024-03-05T11:00:00")("select", "组合框_运算符", 1)("type", "编辑框_值", "17")(
          "click", "按钮_筛选")("click", "按钮_导出")("wait")
      .run(program.path());
  std::string page = "[ID],n\r\n";
  // Row i holds n = i, so each line's [ID] and value are equal.
  for (int i = 21; i <= 40; ++i) page += std::to_string(i) + "," + std::to_string(i) + "\r\n";
  // At 10:00:00 the name drops the zero minutes and seconds, while 14:07:09 keeps all three parts.
  EXPECT_EQ(read_bytes(program.path() / "2024年3月5日10时 export.csv"), page);
  EXPECT_EQ(read_bytes(program.path() / "2024年3月5日11时 export.csv"), std::string("[ID],n\r\n17,17\r\n"));
}

// With no file opened the export still succeeds, and the file holds a single CR LF, one record
// with no fields.
TEST(Export, EmptyTableGivesOneEmptyRecord) {
  TemporaryFolder program;
  const auto result =
      Script()("clock", "2024-01-02T03:04:05")("click", "按钮_导出")("wait")("dump").run(program.path());
  EXPECT_EQ(message_texts(result.dumps.at(0)), std::vector<std::string>{success("2024年1月2日3时4分5秒 export.csv")});
  EXPECT_EQ(read_bytes(program.path() / "2024年1月2日3时4分5秒 export.csv"), "\r\n");
}

// The clock is set once, so both exports take the 14:07:09 name; the second one, made after
// filtering down to the row holding 2, replaces the first.
TEST(Export, SecondExportInTheSameSecondReplacesTheFirst) {
  TemporaryFolder program;
  TemporaryFolder data;
  const auto path = data.write("d.csv", "a\r\n1\r\n2\r\n");
  Script()
      .open(path)("clock", "2024-03-05T14:07:09")("click", "按钮_导出")("wait")("type", "编辑框_值", "2")(
          "select", "组合框_运算符", 1)("click", "按钮_筛选")("click", "按钮_导出")("wait")
      .run(program.path());
  EXPECT_EQ(read_bytes(program.path() / "2024年3月5日14时7分9秒 export.csv"), "[ID],a\r\n2,2\r\n");
}

// A program folder the export cannot use sends it to the documents folder, which
// is made when it is missing.
TEST(Export, WithoutAUsableProgramFolderGoesToTheDocumentsFolder) {
  TemporaryFolder data;
  TemporaryFolder home;
  // HOME points at an empty temporary folder and both XDG variables are unset, so the documents
  // folder is HOME/Documents, which does not exist yet.
  const ScopedEnvironment environment(
      {{"HOME", home.path().string()}, {"XDG_DOCUMENTS_DIR", std::nullopt}, {"XDG_CONFIG_HOME", std::nullopt}});
  const auto path = data.write("d.csv", "a\r\n1\r\n");
  const auto dump = Script()
                        .open(path)("clock", "2024-03-05T14:07:09")("click", "按钮_导出")("wait")("dump", "summary")
                        .run(data.path() / "missing")
                        .dumps.at(0);
  const std::filesystem::path documents = home.path() / "Documents";
  const std::string name = "2024年3月5日14时7分9秒 export.csv";
  // Here the message names the documents folder by its full path, unlike the program-folder
  // wording that success() builds.
  EXPECT_EQ(message_texts(dump),
            std::vector<std::string>{"导出成功！请查看文件夹<" + documents.string() + ">下的<" + name + ">"});
  EXPECT_EQ(read_bytes(documents / name), "[ID],a\r\n1,1\r\n");
}

// HOME is the data file itself, so no Documents folder can be made under it, and each case must
// fail.
TEST(Export, FailedWriteIsReportedAndTouchesNothing) {
  TemporaryFolder data;
  const auto path = data.write("d.csv", "a\r\n1\r\n");
  // Neither the program's folder nor a documents folder under a file can be made.
  const ScopedEnvironment environment(
      {{"HOME", path.string()}, {"XDG_DOCUMENTS_DIR", std::nullopt}, {"XDG_CONFIG_HOME", std::nullopt}});
  struct Case {
    const char* name;
    std::filesystem::path program_folder;
  };
  const Case cases[] = {
      {"missing folder", data.path() / "missing"},
      {"a file in place of the folder", path},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto dump =
        Script().open(path)("click", "按钮_导出")("wait")("dump", "summary").run(c.program_folder).dumps.at(0);
    EXPECT_EQ(message_texts(dump), std::vector<std::string>{"导出文件写出失败！"});
    EXPECT_EQ(dump["controls"]["按钮_导出"]["text"], "导出筛选结果");
  }
  // The data file keeps its bytes and stays the only entry in its folder, so a failed export
  // leaves no partial file behind.
  EXPECT_EQ(read_bytes(path), "a\r\n1\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data.path()), {}), 1);
}

}  // namespace
}  // namespace tarnlow::testing
