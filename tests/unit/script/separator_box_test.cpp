// The separator box: the separator a file is read with, chosen on open and
// changed by typing another one and pressing Enter (tarnlow-script's "type"
// confirms at once, as Enter does).

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text_conversion.h"
#include "script_harness.h"

namespace tarnlow::testing {
namespace {

using Rows = std::vector<std::vector<std::string>>;

const std::string kBusy = "当前文件尚未加载完毕，不能连续打开新文件！\r\n如要立即打开新文件，可以关闭本程序后再尝试。";

// A tab-separated file that reads as comma-separated, where more records split
// into two fields at commas than at tabs; the comma's header is then record 2.
const std::string kTabsAndCommas = "x\ty\n1,2\t3\n4,5\t6\na,b\nc,d\n";

TEST(SeparatorBox, TypedSeparatorRebuildsTheTable) {
  struct Case {
    const char* name;
    std::string typed;
    std::string shown;
  };
  const Case cases[] = {
      {"a TAB", "\t", "\\t"},
      {"backslash t", "\\t", "\\t"},
      {"Tab", "Tab", "\\t"},
      {"TAB in capitals", "TAB", "\\t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    const auto result =
        Script()
            .open(folder.write("f.txt", kTabsAndCommas))("dump", "summary")("type", "编辑框_分隔符", c.typed)("dump")
            .run();
    const Json& opened = result.dumps.at(0);
    EXPECT_EQ(separator_box(opened), ",");
    EXPECT_EQ(opened["state"]["header_line"], 2);
    EXPECT_EQ(column_titles(opened), (std::vector<std::string>{"[ID]", "1", "2\t3"}));
    const Json& changed = result.dumps.at(1);
    EXPECT_EQ(separator_box(changed), c.shown);
    EXPECT_EQ(changed["state"]["header_line"], 1);
    EXPECT_EQ(changed["controls"]["编辑框_标题行"]["text"], "1");
    EXPECT_EQ(column_titles(changed), (std::vector<std::string>{"[ID]", "x", "y"}));
    EXPECT_EQ(table_rows(changed), (Rows{{"1", "1,2", "3"}, {"2", "4,5", "6"}, {"3", "a,b", ""}, {"4", "c,d", ""}}));
    EXPECT_EQ(totals(changed), "/1页,共4行(除标题行),以及2个字段");
    EXPECT_EQ(changed["combos"]["组合框_字段"]["items"], (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(changed["controls"]["编辑框_页码"]["text"], "1");
    EXPECT_TRUE(seven_buttons_enabled(changed));
    EXPECT_EQ(message_texts(changed), std::vector<std::string>{});
  }
}

// The file is found again under the new separator where it holds quotes that may
// cut its records otherwise: here a quoted line break only the semicolon sees.
TEST(SeparatorBox, RecordsAreFoundAgainWhereQuotesCutThemOtherwise) {
  const std::string bytes = "a;b,c\n1;\"2\n3\",4\n5;6,7\n";
  TemporaryFolder folder;
  const auto result = Script()
                          .open(folder.write("f.csv", bytes))("dump")("type", "编辑框_分隔符", ";")("dump")(
                              "type", "编辑框_分隔符", ",")("dump")
                          .run();
  EXPECT_EQ(table_rows(result.dumps.at(0)), (Rows{{"1", "1;\"2", ""}, {"2", "3\"", "4"}, {"3", "5;6", "7"}}));
  EXPECT_EQ(table_rows(result.dumps.at(1)), (Rows{{"1", "1", "2\n3,4"}, {"2", "5", "6,7"}}));
  EXPECT_EQ(totals(result.dumps.at(1)), "/1页,共2行(除标题行),以及2个字段");
  EXPECT_EQ(result.dumps.at(1)["state"]["line_count"], 3);
  EXPECT_EQ(result.dumps.at(2)["table"], result.dumps.at(0)["table"]);
}

// "，" is one character of two bytes in GBK (A3 AC) and of three in UTF-8.
TEST(SeparatorBox, ACharacterOfSeveralBytesSeparatesInEitherEncoding) {
  const std::string text = "名称，数量\r\n苹果，3\r\n\"梨，香蕉\"，5\r\n";
  for (const bool gbk : {true, false}) {
    SCOPED_TRACE(gbk ? "GBK" : "UTF-8");
    TemporaryFolder folder;
    const auto result =
        Script()
            .open(folder.write("f.csv", gbk ? *utf8_in_ansi(text) : text))("type", "编辑框_分隔符", "，")("dump")
            .run();
    const Json& dump = result.dumps.at(0);
    EXPECT_EQ(separator_box(dump), "，");
    EXPECT_EQ(column_titles(dump), (std::vector<std::string>{"[ID]", "名称", "数量"}));
    EXPECT_EQ(table_rows(dump), (Rows{{"1", "苹果", "3"}, {"2", "梨，香蕉", "5"}}));
  }
}

// A text that names no separator, or one the document's encoding has no form for,
// changes nothing: the box shows the separator in use again. An empty box stays
// empty, and an open is refused until a separator is typed.
TEST(SeparatorBox, OtherTextsChangeNothing) {
  for (const char* typed : {"ab", "\"", "\r", "😀", "\\n"}) {
    SCOPED_TRACE(typed);
    TemporaryFolder folder;
    // Code page 936 holds no emoji.
    const auto result =
        Script()
            .open(folder.write("f.csv", *utf8_in_ansi("名,值\n1,2\n")))("dump")("type", "编辑框_分隔符", typed)("dump")
            .run();
    EXPECT_EQ(separator_box(result.dumps.at(1)), ",");
    EXPECT_EQ(result.dumps.at(1)["table"], result.dumps.at(0)["table"]);
    EXPECT_EQ(message_texts(result.dumps.at(1)), std::vector<std::string>{});
  }
  TemporaryFolder folder;
  const auto path = folder.write("f.csv", "名,值\n1,2\n");
  const auto result =
      Script().open(path)("type", "编辑框_分隔符", "")("dump")("dialog", path.string())("toolbar", 0)("dump").run();
  EXPECT_EQ(separator_box(result.dumps.at(0)), "");
  EXPECT_EQ(column_titles(result.dumps.at(0)), (std::vector<std::string>{"[ID]", "名", "值"}));
  EXPECT_EQ(message_texts(result.dumps.at(1)), std::vector<std::string>{"请先指定分隔符"});
}

// Without a document the box keeps what is typed (a tab shown as "\t"); the next
// open chooses its separator from its file and shows it there.
TEST(SeparatorBox, AnOpenChoosesTheSeparatorOfItsFile) {
  TemporaryFolder folder;
  const auto result = Script()("type", "编辑框_分隔符", "Tab")("dump", "summary")
                          .open(folder.write("f.csv", "a;b\n1;2\n"))("dump", "summary")
                          .run();
  EXPECT_EQ(separator_box(result.dumps.at(0)), "\\t");
  EXPECT_EQ(separator_box(result.dumps.at(1)), ";");
  EXPECT_EQ(column_titles(result.dumps.at(1)), (std::vector<std::string>{"[ID]", "a", "b"}));
}

// While the file still loads the change is refused as an open is, and the box
// shows the separator in use.
TEST(SeparatorBox, RefusedWhileTheFileLoads) {
  TemporaryFolder folder;
  const auto path = folder.write("f.txt", kTabsAndCommas);
  const auto result = Script()("dialog", path.string())("hold")("toolbar", 0)("type", "编辑框_分隔符", "\t")(
                          "dump", "summary")("release")("wait")("dump", "summary")
                          .run();
  EXPECT_EQ(message_texts(result.dumps.at(0)), std::vector<std::string>{kBusy});
  EXPECT_EQ(separator_box(result.dumps.at(0)), ",");
  EXPECT_EQ(column_titles(result.dumps.at(1)), (std::vector<std::string>{"[ID]", "1", "2\t3"}));
}

// The filter and the export go by the separator in use.
TEST(SeparatorBox, FilterAndExportFollowTheNewSeparator) {
  TemporaryFolder data;
  TemporaryFolder program;
  const auto result = Script()
                          .open(data.write("f.txt", kTabsAndCommas))("type", "编辑框_分隔符", "\t")(
                              "select", "组合框_字段", 1)("type", "编辑框_值", "6")("click", "按钮_筛选")("dump")(
                              "clock", "2024-03-05T14:07:09")("click", "按钮_导出")("wait")
                          .run(program.path());
  EXPECT_EQ(table_rows(result.dumps.at(0)), (Rows{{"2", "4,5", "6"}}));
  EXPECT_EQ(message_texts(result.dumps.at(0)), std::vector<std::string>{"筛选结束,共找到 1 个结果"});
  EXPECT_EQ(read_bytes(program.path() / "2024年3月5日14时7分9秒 export.csv"), "[ID],x,y\r\n2,\"4,5\",6\r\n");
}

}  // namespace
}  // namespace tarnlow::testing
