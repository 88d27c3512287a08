// Every character of a file reaches the user as it is, whatever the script: the
// whole content decides the encoding, the table shows each cell exactly, the
// filter finds any character typed, and the export writes back the very bytes the
// file holds. UTF-8 bytes are written here as they are; GBK bytes as escapes, with
// the characters they stand for beside them (made with iconv -t GB18030).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "script_harness.h"
#include "script_process.h"

namespace tarnlow::testing {
namespace {

using Rows = std::vector<std::vector<std::string>>;

const std::string kExportName = "2024年3月5日14时7分9秒 export.csv";

// An English header, so that no early byte says UTF-8, then cells in many scripts.
const std::string kWorldFile =
    "id,name,city,price\n"
    "1,张三,北京,¥3.00\n"
    "2,김민준,서울,₩4500\n"
    "3,José Müller,Zürich,\"1,5 €\"\n"
    "4,𠀋𠀾,香港,😀\n"
    "5,Ærøskøbing,Ñuñoa,¥12.50\n";

struct Opened {
  Json dump;
  std::string exported;
};

// Opens the file, filters when a value is given, exports what the table shows.
Opened open_filter_export(const std::string& content, int field_item = 0, const std::string& value = "",
                          int operator_item = 0) {
  TemporaryFolder data;
  TemporaryFolder program;
  Script script;
  script.open(data.write("world.csv", content));
  if (!value.empty()) {
    script("select", "组合框_字段", field_item)("select", "组合框_运算符", operator_item)("type", "编辑框_值", value)(
        "click", "按钮_筛选");
  }
  script("dump")("clock", "2024-03-05T14:07:09")("click", "按钮_导出")("wait");
  const auto result = script.run(program.path());
  return {result.dumps.at(0), read_bytes(program.path() / kExportName)};
}

TEST(UnicodeText, AUtf8FileWithAnEnglishHeaderShowsEveryCharacter) {
  const Opened opened = open_filter_export(kWorldFile);
  EXPECT_EQ(opened.dump["controls"]["标签_编码"]["text"], "当前文档的编码被识别为<Utf-8>");
  EXPECT_EQ(table_rows(opened.dump), (Rows{{"1", "1", "张三", "北京", "¥3.00"},
                                           {"2", "2", "김민준", "서울", "₩4500"},
                                           {"3", "3", "José Müller", "Zürich", "1,5 €"},
                                           {"4", "4", "𠀋𠀾", "香港", "😀"},
                                           {"5", "5", "Ærøskøbing", "Ñuñoa", "¥12.50"}}));
  // The page's export is the file's own bytes, with the record quoting of a cell
  // that holds a comma.
  EXPECT_EQ(opened.exported,
            "[ID],id,name,city,price\r\n"
            "1,1,张三,北京,¥3.00\r\n"
            "2,2,김민준,서울,₩4500\r\n"
            "3,3,José Müller,Zürich,\"1,5 €\"\r\n"
            "4,4,𠀋𠀾,香港,😀\r\n"
            "5,5,Ærøskøbing,Ñuñoa,¥12.50\r\n");
}

TEST(UnicodeText, TheFilterFindsAnyCharacterTyped) {
  struct Case {
    const char* name;
    int field_item;
    std::string value;
    int operator_item;  // 0 包含, 1 =
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"a price in yuan", 3, "¥3.00", 1, {"1"}},
      {"the yuan sign alone", 3, "¥", 0, {"1", "5"}},
      {"a Korean name", 1, "김민준", 1, {"2"}},
      {"an accented letter", 1, "é", 0, {"3"}},
      {"a letter of another case is another letter", 1, "É", 0, {}},
      {"an emoji", 3, "😀", 1, {"4"}},
      {"a character beyond the BMP", 1, "𠀾", 0, {"4"}},
      {"a character the file does not hold", 2, "東", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Opened opened = open_filter_export(kWorldFile, c.field_item, c.value, c.operator_item);
    EXPECT_EQ(row_numbers(opened.dump), c.rows);
    // The result's export holds the rows' own bytes: each one is a line of the file.
    std::string expected = "[ID],id,name,city,price\r\n";
    for (const std::string& row : c.rows) {
      const std::size_t at = kWorldFile.find("\n" + row + ",") + 1;
      std::string line = kWorldFile.substr(at, kWorldFile.find('\n', at) - at);
      expected += row + "," + line + "\r\n";
    }
    EXPECT_EQ(opened.exported, expected);
  }
}

// The first bytes used to decide; now the whole content does.
TEST(UnicodeText, TheWholeContentDecidesTheEncoding) {
  std::string utf8_late = "id,name\n";
  for (int k = 1; k <= 30; ++k) utf8_late += std::to_string(k) + ",row\n";
  utf8_late += "31,东城\n";
  // 山楂和,北京: in GBK its first bytes also read as one well-formed UTF-8 sequence.
  const std::string gbk_early = "\xc9\xbd\xe9\xab\xba\xcd,\xb1\xb1\xbe\xa9\r\nx,y\r\n";
  // Chinese UTF-8 with one broken byte per 500 characters, and per 50.
  const auto broken_every = [](int characters) {
    std::string text = "id,text\n1,";
    for (int k = 1; k <= 2000; ++k) {
      text += "中";
      if (k % characters == 0) text += "\xff";
    }
    return text + "\n";
  };
  struct Case {
    const char* name;
    std::string content;
    int encoding_code;
  };
  const Case cases[] = {
      {"UTF-8 after 30 lines of ASCII", utf8_late, 1},
      {"GBK whose first bytes read as UTF-8", gbk_early, 4},
      {"pure ASCII", "a,b\n1,2\n", 4},
      {"one broken byte per 500 characters", broken_every(500), 1},
      {"one broken byte per 50 characters", broken_every(50), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder data;
    const Json dump = Script().open(data.write("f.csv", c.content))("dump", "summary").run().dumps.at(0);
    EXPECT_EQ(dump["state"]["encoding_code"], c.encoding_code);
  }
  TemporaryFolder data;
  const Json gbk = Script().open(data.write("g.csv", gbk_early))("dump").run().dumps.at(0);
  EXPECT_EQ(gbk["table"]["columns"], Json::parse(R"([["[ID]",37],["山楂和",48],["北京",45]])"));
}

// GB18030 four-byte sequences in an ANSI file: 서울 is 83 31 F3 39 83 33 87 35 and
// 😀 is 94 39 FC 36.
TEST(UnicodeText, Gb18030FourByteSequencesShowAndExportUnchanged) {
  const std::string header = "\xc3\xfb\xb3\xc6,\xb3\xc7\xca\xd0";  // 名称,城市
  const std::string row_1 = "\x83\x31\xf3\x39\x83\x33\x87\x35,x";  // 서울,x
  const std::string row_2 = "\x94\x39\xfc\x36,\xb1\xb1\xbe\xa9";   // 😀,北京
  const std::string content = header + "\r\n" + row_1 + "\r\n" + row_2 + "\r\n";
  const Opened opened = open_filter_export(content);
  EXPECT_EQ(opened.dump["state"]["encoding_code"], 4);
  EXPECT_EQ(table_rows(opened.dump), (Rows{{"1", "서울", "x"}, {"2", "😀", "北京"}}));
  EXPECT_EQ(opened.exported, "[ID]," + header + "\r\n1," + row_1 + "\r\n2," + row_2 + "\r\n");
  const Opened filtered = open_filter_export(content, 0, "서울", 1);
  EXPECT_EQ(row_numbers(filtered.dump), std::vector<std::string>{"1"});
}

// The export is created as any new file is, so that the user's umask applies.
TEST(UnicodeText, TheExportFileFollowsTheUmask) {
  struct Case {
    const char* umask;
    std::filesystem::perms expected;
  };
  using std::filesystem::perms;
  const Case cases[] = {
      {"077", perms::owner_read | perms::owner_write},
      {"022", perms::owner_read | perms::owner_write | perms::group_read | perms::others_read},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.umask);
    TemporaryFolder data;
    TemporaryFolder program;
    const auto file = data.write("a.csv", "a\r\n1\r\n");
    ScriptProcess process(program.path(), {"sh", "-c", std::string("umask ") + c.umask + "; exec \"$@\"", "sh"});
    process.open(file)("clock", "2024-03-05T14:07:09")("click", "按钮_导出")("wait");
    ASSERT_TRUE(process.dump(std::chrono::seconds(60), "summary").has_value()) << process.errors();
    const auto status = process.finish(std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(std::filesystem::status(program.path() / kExportName).permissions(), c.expected);
  }
}

}  // namespace
}  // namespace tarnlow::testing
