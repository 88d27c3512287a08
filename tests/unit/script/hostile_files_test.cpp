// Files and paths that no well-formed CSV file prepares the viewer for. Each is
// opened, paged, filtered and exported where that applies. Most go through
// tarnlow-script run as a separate process: a step that gets no answer within
// kAnswerLimit is a hang, and an exit status other than 0 is a crash or a
// sanitizer's finding. The few that need the window itself run the program in
// this process (ProgramInThisProcess).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/program.h"
#include "base/document_state.h"
#include "base/text_conversion.h"
#include "front/headless/headless_toolkit.h"
#include "script_harness.h"
#include "script_process.h"

namespace tarnlow::testing {
namespace {

using namespace std::string_literals;  // "..."s keeps embedded NULs
using Rows = std::vector<std::vector<std::string>>;

// Generous: the sanitizer builds run several times slower on a busy machine.
constexpr std::chrono::seconds kAnswerLimit{60};

const std::string kExportMoment = "2024-03-05T14:07:09";
const std::string kExportName = "2024年3月5日14时7分9秒 export.csv";
const std::string kExportSuccess = "导出成功！请查看本程序所在文件夹下的<2024年3月5日14时7分9秒 export.csv>";
const std::string kUtf16Notice = "抱歉，当前版本暂未支持此编码格式。\r\n您的文本可能无法正常显示。";
const std::string kNotARegularFile = "这不是一个普通文件（可能是文件夹或设备）";

std::string filter_result(int found) { return "筛选结束,共找到 " + std::to_string(found) + " 个结果"; }

std::string read_failure(std::string_view reason, const std::filesystem::path& path) {
  return "文件读取失败："s + std::string(reason) + "！\r\n" + path.string();
}

// Asks for a dump. A program that does not answer in time ends the test, and the
// process goes with it.
Json answer(ScriptProcess& process, std::string_view detail = "full") {
  std::optional<Json> dump = process.dump(kAnswerLimit, detail);
  if (!dump) {
    throw std::runtime_error("no answer within " + std::to_string(kAnswerLimit.count()) + " s; standard error:\n" +
                             process.errors());
  }
  return *dump;
}

void expect_clean_exit(ScriptProcess& process) {
  const std::optional<int> status = process.finish(kAnswerLimit);
  ASSERT_TRUE(status.has_value()) << "the program did not end within " << kAnswerLimit.count() << " s";
  EXPECT_EQ(*status, 0) << process.errors();
}

// Rows "k,name k" for k = 1 .. count under the header "id,name", CR LF ends.
std::string numbered_rows(int count) {
  std::string text = "id,name\r\n";
  for (int k = 1; k <= count; ++k) text += std::to_string(k) + ",name " + std::to_string(k) + "\r\n";
  return text;
}

Rows numbered_table_rows(int first, int last) {
  Rows rows;
  for (int k = first; k <= last; ++k)
    rows.push_back({std::to_string(k), std::to_string(k), "name " + std::to_string(k)});
  return rows;
}

// What one visit of a file shows and writes: opened, paged to the end and back,
// the first page exported, then filtered on the first field.
struct Visit {
  Json opened;
  Json paged;
  Json exported;
  std::string export_bytes;
  Json filtered;
};

Visit visit(const std::filesystem::path& file, const std::string& filter_value) {
  TemporaryFolder program;
  ScriptProcess process(program.path());
  Visit visit;
  visit.opened = answer(process.open(file));
  process("click", "按钮_后页")("click", "按钮_尾页")("click", "按钮_前页")("click", "按钮_首页");
  visit.paged = answer(process);
  process("clock", kExportMoment)("click", "按钮_导出")("wait");
  visit.exported = answer(process, "summary");
  visit.export_bytes = read_bytes(program.path() / kExportName);
  process("type", "编辑框_值", filter_value)("click", "按钮_筛选");
  visit.filtered = answer(process, "summary");
  expect_clean_exit(process);
  return visit;
}

// Eight hundred well-formed characters: enough to keep a file with a few broken
// sequences UTF-8.
std::string many_han() {
  std::string text;
  for (int k = 0; k < 800; ++k) text += "中";
  return text;
}
const std::string kManyHan = many_han();

TEST(HostileFiles, OddContentsShowExportAndFilterExactlyWhatTheyHold) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> messages;
    const char* columns;
    Rows rows;
    const char* page_label;
    std::string export_bytes;
    std::string filter_value;
    int found;
  };
  // clang-format off
  const Case cases[] = {
      {"0 bytes", "", {}, R"([["[ID]",37],["",0]])", {}, "/0页,共0行(除标题行),以及1个字段", "[ID],\r\n", "x", 0},
      {"only a UTF-8 mark", "\xef\xbb\xbf", {}, R"([["[ID]",37],["",0]])", {}, "/0页,共0行(除标题行),以及1个字段",
       "[ID],\r\n", "x", 0},
      // "a,b" CR LF "1,2" CR LF in UTF-16 little-endian without a mark: detection
      // recognises it and warns. Every text ends at its first NUL byte, and CR NUL LF
      // is a lone CR and a lone LF, so each line end also leaves an empty line.
      {"UTF-16 LE without mark", "a\0,\0b\0\r\0\n\0"s "1\0,\0" "2\0\r\0\n\0"s, {kUtf16Notice},
       R"([["[ID]",37],["a",20]])", {{"1", ""}, {"2", ""}, {"3", ""}, {"4", ""}},
       "/1页,共4行(除标题行),以及1个字段", "[ID],a\r\n1,\r\n2,\r\n3,\r\n4,\r\n", "a", 0},
      // The same in big-endian: nothing in its first bytes says UTF-16, so it is
      // ANSI, and every line starts with a NUL byte.
      {"UTF-16 BE without mark", "\0a\0,\0b\0\r\0\n"s "\0" "1\0,\0" "2\0\r\0\n"s, {}, R"([["[ID]",37],["",0]])",
       {{"1", ""}, {"2", ""}, {"3", ""}}, "/1页,共3行(除标题行),以及1个字段", "[ID],\r\n1,\r\n2,\r\n3,\r\n", "x", 0},
      // Rows cut short by NUL bytes, with control bytes, 80 (the euro sign in code
      // page 936), FF (a private-use character) and a lead byte 81 without its
      // trail byte before the NUL. The dump shows them in UTF-8: E2 82 AC is
      // U+20AC, EF A3 B5 U+F8F5 and EF BF BD U+FFFD.
      {"binary bytes and NULs",
       "id,data\r\n1,\x01\x02\x7f\x80\xff\0,hidden\r\n"s "2,\0all hidden\r\n"s "3,x\x81\0y\r\n"s,
       {},
       R"([["[ID]",37],["id",30],["data",45]])",
       {{"1", "1", "\x01\x02\x7f\xe2\x82\xac\xef\xa3\xb5"}, {"2", "2", ""}, {"3", "3", "x\xef\xbf\xbd"}},
       "/1页,共3行(除标题行),以及2个字段",
       "[ID],id,data\r\n1,1,\x01\x02\x7f\x80\xff\r\n2,2,\r\n3,3,x\x81\r\n",
       "2",
       1},
      // A UTF-8 file with ill-formed sequences, which a long last row of well-formed
      // characters keeps UTF-8: each maximal ill-formed part shows as one U+FFFD
      // (EF BF BD), its neighbours stay, and the export keeps every byte.
      {"invalid UTF-8",
       "\xe5\x90\x8d\xe7\xa7\xb0,\xe5\x80\xbc\n"  // 名称,值
       "1,a\xff" "b\n2,\xc0\x80\n3,\xed\xa0\x80z\n4,x\xe4\xb8\n"
       "5,\xe4\xb8\xad\xe6\x96\x87\n"  // 5,中文
       "6," + kManyHan + "\n",
       {},
       R"([["[ID]",37],["名称",45],["值",30]])",
       {{"1", "1", "a\xef\xbf\xbd" "b"},
        {"2", "2", "\xef\xbf\xbd\xef\xbf\xbd"},
        {"3", "3", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbdz"},
        {"4", "4", "x\xef\xbf\xbd"},
        {"5", "5", "中文"},
        {"6", "6", kManyHan}},
       "/1页,共6行(除标题行),以及2个字段",
       "[ID],\xe5\x90\x8d\xe7\xa7\xb0,\xe5\x80\xbc\r\n1,1,a\xff" "b\r\n2,2,\xc0\x80\r\n3,3,\xed\xa0\x80z\r\n4,4,x\xe4\xb8\r\n"
       "5,5,\xe4\xb8\xad\xe6\x96\x87\r\n6,6," + kManyHan + "\r\n",
       "5",
       1},
      {"only CRs", std::string(30, '\r'), {}, R"([["[ID]",37],["",0]])",
       [] {
         Rows rows;
         for (int k = 1; k <= 20; ++k) rows.push_back({std::to_string(k), ""});
         return rows;
       }(),
       "/2页,共29行(除标题行),以及1个字段",
       [] {
         std::string records = "[ID],\r\n";
         for (int k = 1; k <= 20; ++k) records += std::to_string(k) + ",\r\n";
         return records;
       }(),
       "x", 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder data;
    const Visit v = visit(data.write("odd.csv", c.content), c.filter_value);
    EXPECT_EQ(message_texts(v.opened), c.messages);
    EXPECT_EQ(v.opened["table"]["columns"], Json::parse(c.columns));
    EXPECT_EQ(table_rows(v.opened), c.rows);
    EXPECT_EQ(v.opened["controls"]["标签_总页数"]["text"], c.page_label);
    // The field list offers every column but [ID], and the document is ready for use.
    Json fields = Json::array();
    for (std::size_t column = 1; column < v.opened["table"]["columns"].size(); ++column) {
      fields.push_back(v.opened["table"]["columns"][column][0]);
    }
    EXPECT_EQ(v.opened["combos"]["组合框_字段"]["items"], fields);
    EXPECT_EQ(v.opened["state"]["all_lines"], v.opened["state"]["line_count"]);
    EXPECT_EQ(v.opened["state"]["is_idle"], 1);
    EXPECT_TRUE(seven_buttons_enabled(v.opened));
    EXPECT_EQ(table_rows(v.paged), c.rows);
    EXPECT_EQ(message_texts(v.exported), std::vector<std::string>{kExportSuccess});
    EXPECT_EQ(v.export_bytes, c.export_bytes);
    EXPECT_EQ(message_texts(v.filtered), std::vector<std::string>{filter_result(c.found)});
  }
}

// The filter tests a field as the table shows it. In a UTF-8 file a quote inside an
// ill-formed sequence is part of the field's value (it does not begin the field):
// EF " BC 95 shows as U+FFFD, the quote and two U+FFFD, a number of 0.
TEST(HostileFiles, FilterOnInvalidUtf8TestsTheFieldAsShown) {
  TemporaryFolder data;
  ScriptProcess process(data.path());
  // 名称,值 in UTF-8 (bytes from iconv -t UTF-8), then the rows.
  // As many broken sequences as whole ones: the file reads as UTF-8 only when forced.
  process.open(data.write("quote in a sequence.csv", "\xe5\x90\x8d\xe7\xa7\xb0,\xe5\x80\xbc\n1,\xef\"\xbc\x95\n2,0\n"));
  process("click", "单选框_utf8")("wait");
  const Json opened = answer(process);
  EXPECT_EQ(table_rows(opened), (Rows{{"1", "1", "\xef\xbf\xbd\"\xef\xbf\xbd\xef\xbf\xbd"}, {"2", "2", "0"}}));
  process("select", "组合框_运算符", 2)("select", "组合框_字段", 1)("type", "编辑框_值", "0")("click", "按钮_筛选");
  const Json filtered = answer(process);
  EXPECT_EQ(message_texts(filtered), std::vector<std::string>{filter_result(0)});
  EXPECT_EQ(table_rows(filtered), Rows{});
  expect_clean_exit(process);
}

TEST(HostileFiles, RandomBytesNeitherCrashNorHang) {
  for (const unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    // Line ends, commas and quotes often enough to make many short, odd rows.
    const std::string alphabet = "\r\n,\"\0\x80\xff\xa3\xe4 a1"s;
    std::string content(1 << 16, '\0');
    for (char& byte : content) {
      byte = random() % 4 == 0 ? alphabet[random() % alphabet.size()] : static_cast<char>(random());
    }
    TemporaryFolder data;
    const Visit v = visit(data.write("random.csv", content), "a");
    const std::int64_t lines = v.opened["state"]["line_count"];
    EXPECT_EQ(v.opened["state"]["all_lines"], lines);
    EXPECT_EQ(v.opened["table"]["row_count"], std::min<std::int64_t>(lines - 1, 20));
    EXPECT_EQ(message_texts(v.exported), std::vector<std::string>{kExportSuccess});
    EXPECT_TRUE(v.export_bytes.ends_with("\r\n"));
  }
}

// The lines that only line ends make: each is an empty row.
TEST(HostileFiles, FilesOfOnlyLineEndsCountEveryEmptyLine) {
  struct Case {
    const char* name;
    std::string content;
    const char* page_label;
    int last_row;
  };
  const Case cases[] = {
      {"a million LFs", std::string(1000000, '\n'), "/50000页,共999,999行(除标题行),以及1个字段", 999999},
      {"a hundred thousand CRs", std::string(100000, '\r'), "/5000页,共99,999行(除标题行),以及1个字段", 99999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder data;
    TemporaryFolder program;
    ScriptProcess process(program.path());
    const Json opened = answer(process.open(data.write("empty lines.csv", c.content)), "summary");
    EXPECT_EQ(opened["controls"]["标签_总页数"]["text"], c.page_label);
    process("click", "按钮_尾页");
    const Json last_page = answer(process);
    ASSERT_EQ(last_page["table"]["row_count"], 19);
    EXPECT_EQ(table_rows(last_page).front(), (std::vector<std::string>{std::to_string(c.last_row - 18), ""}));
    EXPECT_EQ(table_rows(last_page).back(), (std::vector<std::string>{std::to_string(c.last_row), ""}));

    // Every empty field has the number 0, so all rows match, and the export holds
    // each of them once, in order.
    process("select", "组合框_运算符", 3)("type", "编辑框_值", "1")("click", "按钮_筛选");
    const Json filtered = answer(process, "summary");
    EXPECT_EQ(message_texts(filtered), std::vector<std::string>{filter_result(c.last_row)});
    process("clock", kExportMoment)("click", "按钮_导出")("wait");
    EXPECT_EQ(message_texts(answer(process, "summary")), std::vector<std::string>{kExportSuccess});
    std::string expected = "[ID],\r\n";
    for (int k = 1; k <= c.last_row; ++k) expected += std::to_string(k) + ",\r\n";
    EXPECT_TRUE(read_bytes(program.path() / kExportName) == expected);
    expect_clean_exit(process);
  }
}

TEST(HostileFiles, HeaderOfAHundredThousandFieldsAndLongerRows) {
  constexpr int kFields = 100000;
  std::string header;
  std::string row;
  for (int f = 1; f <= kFields + 5; ++f) {
    if (f <= kFields) header += (f > 1 ? "," : "") + ("f" + std::to_string(f));
    row += (f > 1 ? "," : "") + ("v" + std::to_string(f));
  }
  TemporaryFolder data;
  TemporaryFolder program;
  ScriptProcess process(program.path());
  const Json opened = answer(process.open(data.write("wide.csv", header + "\r\n" + row + "\r\n" + row + "\r\n")));
  EXPECT_EQ(opened["controls"]["标签_总页数"]["text"], "/1页,共2行(除标题行),以及100000个字段");
  ASSERT_EQ(opened["table"]["columns"].size(), kFields + 1u);
  EXPECT_EQ(opened["table"]["columns"].back(), Json::parse(R"(["f100000",56])"));
  const Rows rows = table_rows(opened);
  ASSERT_EQ(rows.size(), 2u);
  // The fields beyond the header's have no column to show in.
  EXPECT_EQ(rows[1].size(), kFields + 1u);
  EXPECT_EQ(rows[1][1], "v1");
  EXPECT_EQ(rows[1].back(), "v100000");

  process("select", "组合框_字段", kFields - 1)("type", "编辑框_值", "v100000")("click", "按钮_筛选")(
      "clock", kExportMoment)("click", "按钮_导出")("wait");
  const Json exported = answer(process, "summary");
  EXPECT_EQ(message_texts(exported), (std::vector<std::string>{filter_result(2), kExportSuccess}));
  const std::string shown_row = row.substr(0, row.find(",v100001"));
  EXPECT_TRUE(read_bytes(program.path() / kExportName) ==
              "[ID]," + header + "\r\n1," + shown_row + "\r\n2," + shown_row + "\r\n");
  expect_clean_exit(process);
}

// Rows of a megabyte and more, one of them a quoted field full of commas. The
// content is large enough for the background load to cut it on two threads.
TEST(HostileFiles, VeryLongFieldsArriveWhole) {
  std::string content = "id,text,quoted\r\n";
  std::vector<std::string> texts;
  std::vector<std::string> quoted;
  for (int k = 1; k <= 8; ++k) {
    texts.push_back(std::string(std::size_t{1} << 20, static_cast<char>('a' + k)) + std::to_string(k));
    quoted.push_back(std::string(std::size_t{1} << 19, ',') + "\xd6\xd0" + std::to_string(k));  // 中 in GBK
    content += std::to_string(k) + "," + texts.back() + ",\"" + quoted.back() + "\"\r\n";
  }
  TemporaryFolder data;
  TemporaryFolder program;
  ScriptProcess process(program.path());
  const Json opened = answer(process.open(data.write("long.csv", content)));
  const Rows rows = table_rows(opened);
  ASSERT_EQ(rows.size(), 8u);
  std::string expected_export = "[ID],id,text,quoted\r\n";
  for (int k = 1; k <= 8; ++k) {
    const auto shown = std::to_string(k);
    EXPECT_TRUE(rows[k - 1][2] == texts[k - 1]) << "row " << k;
    EXPECT_TRUE(rows[k - 1][3] == std::string(std::size_t{1} << 19, ',') + "中" + shown) << "row " << k;
    expected_export += shown + "," + shown + "," + texts[k - 1] + ",\"" + quoted[k - 1] + "\"\r\n";
  }
  process("clock", kExportMoment)("click", "按钮_导出")("wait");
  EXPECT_EQ(message_texts(answer(process, "summary")), std::vector<std::string>{kExportSuccess});
  EXPECT_TRUE(read_bytes(program.path() / kExportName) == expected_export);
  expect_clean_exit(process);
}

// A path is the system's bytes: a file in a folder named in Korean, or whose name
// has an accented letter, opens through the dialog and by a drop alike, and its
// name shows in the caption as it is.
TEST(HostileFiles, PathsInAnyScriptOpen) {
  TemporaryFolder data;
  std::filesystem::create_directory(data.path() / "한국");
  const std::vector<std::filesystem::path> paths = {data.write("한국/cities.csv", numbered_rows(3)),
                                                    data.write("naïve.csv", numbered_rows(3))};
  for (const auto& path : paths) {
    for (const bool dropped : {false, true}) {
      SCOPED_TRACE(path.string() + (dropped ? " dropped" : " chosen in the dialog"));
      ScriptProcess process(data.path());
      if (dropped) {
        process("drop", path.string())("wait");
      } else {
        process("dialog", path.string())("toolbar", 0)("wait");
      }
      const Json opened = answer(process);
      EXPECT_EQ(message_texts(opened), std::vector<std::string>{});
      EXPECT_EQ(opened["caption"], "Tarnlow V2.3.1    当前文件：<" + path.filename().string() + ">");
      EXPECT_EQ(opened["state"]["file_path"], path.string());
      EXPECT_EQ(table_rows(opened), numbered_table_rows(1, 3));
      expect_clean_exit(process);
    }
  }
}

// Whatever cannot be read, or is in an encoding the program refuses, is refused
// with its message through the dialog and by a drop alike. The refused open is
// taken back whole: the document on view stays as it was and goes on working (its
// pages, its filter and its export), and the next open starts afresh. Root reads
// every file, so as root the program runs as the unprivileged user "nobody".
TEST(HostileFiles, RefusedFilesLeaveThePreviousDocumentInUse) {
  const std::optional<std::vector<std::string>> launcher = unprivileged_launcher();
  TemporaryFolder data;
  // The unprivileged user must reach the files.
  std::filesystem::permissions(data.path(), std::filesystem::perms::all);
  const auto previous = data.write("previous.csv", numbered_rows(25));
  const auto next = data.write("next.csv", numbered_rows(3));
  for (const auto& file : {previous, next}) std::filesystem::permissions(file, std::filesystem::perms::all);
  std::filesystem::create_directory(data.path() / "folder.csv");
  const auto fifo = data.path() / "fifo.csv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  const auto fifo_with_writer = data.path() / "fifo with writer.csv";
  ASSERT_EQ(::mkfifo(fifo_with_writer.c_str(), 0666), 0);
  // Opening for reading and writing does not wait for the other end.
  const int writer = ::open(fifo_with_writer.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  const auto loop = data.path() / "loop.csv";
  std::filesystem::create_symlink(loop, loop);
  const auto dangling = data.path() / "dangling.csv";
  std::filesystem::create_symlink(data.path() / "nowhere.csv", dangling);
  std::filesystem::create_symlink("/dev/zero", data.path() / "zero.csv");
  std::filesystem::create_symlink("/dev/null", data.path() / "null.csv");
  const auto locked = data.write("locked.csv", numbered_rows(3));
  std::filesystem::permissions(locked, std::filesystem::perms::owner_write);
  const std::string utf16_refusal = "此文件编码暂不支持，可能无法正常显示文本内容";
  const auto little_endian = data.write("utf16 le.csv",
                                        "\xff\xfe"
                                        "a\0,\0b\0\r\0\n\0"s);
  const auto big_endian = data.write("utf16 be.csv", "\xfe\xff\0a\0,\0b\0\r\0\n"s);
  for (const auto& file : {little_endian, big_endian}) std::filesystem::permissions(file, std::filesystem::perms::all);

  struct Case {
    std::filesystem::path path;
    std::vector<std::string> messages;
  };
  std::vector<Case> cases = {
      {data.path() / "missing.csv", {read_failure("文件不存在", data.path() / "missing.csv")}},
      {data.path() / "folder.csv", {read_failure(kNotARegularFile, data.path() / "folder.csv")}},
      {fifo, {read_failure(kNotARegularFile, fifo)}},
      {fifo_with_writer, {read_failure(kNotARegularFile, fifo_with_writer)}},
      {loop, {read_failure("读取文件时出错", loop)}},
      {dangling, {read_failure("文件不存在", dangling)}},
      {data.path() / "zero.csv", {read_failure(kNotARegularFile, data.path() / "zero.csv")}},
      {data.path() / "null.csv", {read_failure(kNotARegularFile, data.path() / "null.csv")}},
      {little_endian, {kUtf16Notice, utf16_refusal}},
      {big_endian, {kUtf16Notice, utf16_refusal}},
  };
  if (launcher) cases.push_back({locked, {read_failure("没有读取该文件的权限", locked)}});
  // A device node of its own where the system lets the test make one.
  const auto device = data.path() / "device.csv";
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0) {
    cases.push_back({device, {read_failure(kNotARegularFile, device)}});
  }
  for (const Case& c : cases) {
    for (const bool dropped : {false, true}) {
      SCOPED_TRACE(c.path.string() + (dropped ? " dropped" : " chosen in the dialog"));
      TemporaryFolder program;
      std::filesystem::permissions(program.path(), std::filesystem::perms::all);
      ScriptProcess process(program.path(), launcher.value_or(std::vector<std::string>{}));
      const Json before = answer(process.open(previous));
      ASSERT_EQ(message_texts(before), std::vector<std::string>{}) << "the program cannot read the test's files";
      if (dropped) {
        process("drop", c.path.string())("wait");
      } else {
        process("dialog", c.path.string())("toolbar", 0)("wait");
      }
      const Json refused = answer(process);
      EXPECT_EQ(message_texts(refused), c.messages);
      for (const char* key : {"caption", "status", "table", "combos"}) EXPECT_EQ(refused[key], before[key]) << key;
      for (const char* label : {"标签_总页数", "标签_编码", "编辑框_预览"}) {
        EXPECT_EQ(refused["controls"][label], before["controls"][label]) << label;
      }
      Json state = refused["state"];
      Json state_before = before["state"];
      state.erase("longest_gap_ms");
      state_before.erase("longest_gap_ms");
      EXPECT_EQ(state, state_before);
      EXPECT_TRUE(seven_buttons_enabled(refused));

      process("click", "按钮_后页");
      EXPECT_EQ(table_rows(answer(process)), numbered_table_rows(21, 25));
      process("select", "组合框_字段", 1)("type", "编辑框_值", "name 7")("click", "按钮_筛选")("clock", kExportMoment)(
          "click", "按钮_导出")("wait");
      EXPECT_EQ(message_texts(answer(process, "summary")),
                (std::vector<std::string>{filter_result(1), kExportSuccess}));
      EXPECT_EQ(read_bytes(program.path() / kExportName), "[ID],id,name\r\n7,7,name 7\r\n");
      const Json opened_next = answer(process.open(next));
      EXPECT_EQ(message_texts(opened_next), std::vector<std::string>{});
      EXPECT_EQ(table_rows(opened_next), numbered_table_rows(1, 3));
      expect_clean_exit(process);
    }
  }
  ::close(writer);
}

// The content is held in memory from the open on: a file deleted, cut short, grown
// or replaced afterwards changes nothing the program shows or writes, in the
// loaded state and while the background load still runs.
// The file stays open while it is on view. Deleted, replaced by another file or
// grown, it still gives the rows that were loaded; cut short, it can no longer give
// them, and a page click, a filter or an export that finds this out says so and
// leaves a window that shows nothing of the file and opens the next one.
TEST(HostileFiles, AFileChangedAfterTheOpenGivesTheLoadedRowsOrIsReported) {
  struct Change {
    const char* name;
    void (*apply)(const std::filesystem::path&);
    bool readable;
  };
  const Change changes[] = {
      {"deleted", [](const std::filesystem::path& file) { std::filesystem::remove(file); }, true},
      {"grown",
       [](const std::filesystem::path& file) {
         std::ofstream(file, std::ios::app | std::ios::binary) << "26,name 26\r\n27,name 27\r\n";
       },
       true},
      {"replaced",
       [](const std::filesystem::path& file) {
         const auto other = file.parent_path() / "other.csv";
         std::ofstream(other, std::ios::binary) << "x,y\r\n1,2\r\n";
         std::filesystem::rename(other, file);
       },
       true},
      {"truncated to nothing", [](const std::filesystem::path& file) { std::filesystem::resize_file(file, 0); }, false},
      {"cut in half",
       [](const std::filesystem::path& file) {
         std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
       },
       false},
  };
  enum class Action { page, filter, export_page };
  const std::pair<Action, const char*> actions[] = {
      {Action::page, "a page click"}, {Action::filter, "a filter"}, {Action::export_page, "an export"}};
  for (const Change& change : changes) {
    for (const auto& [action, action_name] : actions) {
      SCOPED_TRACE(std::string(change.name) + " before " + action_name);
      TemporaryFolder data;
      TemporaryFolder program;
      const auto file = data.write("changing.csv", numbered_rows(25));
      ScriptProcess process(program.path());
      // The answer is awaited: the program runs on its own and must have read the
      // file before it changes.
      answer(process.open(file), "summary");
      change.apply(file);
      switch (action) {
        case Action::page: process("click", "按钮_后页"); break;
        case Action::filter:
          process("select", "组合框_字段", 1)("type", "编辑框_值", "name 2")("click", "按钮_筛选");
          break;
        case Action::export_page: process("clock", kExportMoment)("click", "按钮_导出")("wait"); break;
      }
      process("events");
      const Json after = answer(process);
      if (change.readable) {
        switch (action) {
          case Action::page: EXPECT_EQ(table_rows(after), numbered_table_rows(21, 25)); break;
          // name 2, 20 to 25: the rows 26 and 27 that the file gained were never loaded.
          case Action::filter:
            EXPECT_EQ(row_numbers(after), (std::vector<std::string>{"2", "20", "21", "22", "23", "24", "25"}));
            break;
          case Action::export_page: {
            std::string expected = "[ID],id,name\r\n";
            for (int k = 1; k <= 20; ++k) {
              expected += std::to_string(k) + "," + std::to_string(k) + ",name " + std::to_string(k) + "\r\n";
            }
            EXPECT_EQ(read_bytes(program.path() / kExportName), expected);
            break;
          }
        }
        EXPECT_EQ(after["state"]["line_count"], 26);
      } else {
        const std::vector<std::string> messages = message_texts(after);
        EXPECT_NE(std::find(messages.begin(), messages.end(), read_failure("文件在打开后被改动或截短", file)),
                  messages.end());
        EXPECT_EQ(after["caption"], "Tarnlow  V2.3.1");
        EXPECT_EQ(after["table"]["columns"], Json::array());
        EXPECT_EQ(after["state"]["all_lines"], 0);
        EXPECT_TRUE(seven_buttons_enabled(after));
        // No export is left behind, and the next file opens.
        EXPECT_FALSE(std::filesystem::exists(program.path() / kExportName));
        const auto next = data.write("next.csv", numbered_rows(3));
        EXPECT_EQ(table_rows(answer(process.open(next))), numbered_table_rows(1, 3));
      }
      expect_clean_exit(process);
    }
  }
}

// Names the program must carry through unchanged: in the caption, to the file
// system and back, and as the folder the export is written to.
TEST(HostileFiles, PathsWithBlanksNewlinesChineseAndTwoThousandBytes) {
  struct Case {
    const char* name;
    std::vector<std::string> folders;
    std::string file_name;
    std::size_t path_bytes_at_least;
  };
  const Case cases[] = {
      {"blanks", {" two  blanks "}, " a file .csv", 0},
      {"newlines", {"line\nbreak"}, "first\nsecond.csv", 0},
      // E3 80 80 is U+3000, the ideographic space, in UTF-8.
      {"Chinese", {"数据 文件夹"}, "销售\xe3\x80\x80报表.csv", 0},
      {"2000 bytes", std::vector<std::string>(9, std::string(215, 'd')), std::string(38, 'n') + ".csv", 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder base;
    std::filesystem::path folder = base.path();
    for (const std::string& name : c.folders) folder /= name;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / c.file_name, std::ios::binary) << numbered_rows(25);
    const std::filesystem::path file = folder / c.file_name;
    ASSERT_GE(file.string().size(), c.path_bytes_at_least);

    for (const bool dropped : {false, true}) {
      SCOPED_TRACE(dropped ? "dropped" : "chosen in the dialog");
      std::filesystem::remove(folder / kExportName);
      ScriptProcess process(folder);
      if (dropped) {
        process("drop", file.string())("wait");
      } else {
        process.open(file);
      }
      process("click", "按钮_后页")("clock", kExportMoment)("click", "按钮_导出")("wait");
      const Json dump = answer(process);
      EXPECT_EQ(dump["caption"], "Tarnlow V2.3.1    当前文件：<" + c.file_name + ">");
      EXPECT_EQ(dump["state"]["file_path"], file.string());
      EXPECT_EQ(table_rows(dump), numbered_table_rows(21, 25));
      EXPECT_EQ(message_texts(dump), std::vector<std::string>{kExportSuccess});
      EXPECT_TRUE(read_bytes(folder / kExportName).starts_with("[ID],id,name\r\n21,21,name 21\r\n"));
      expect_clean_exit(process);
    }
  }
}

// The program in this process with a program folder of its own. The test reads the
// window directly, for texts too large to pass through a dump, and can have a
// click arrive inside the program's own event dispatch, as a user's click does.
class ProgramInThisProcess : public ::testing::Test {
 protected:
  ProgramInThisProcess() : window_(program_.path()) {
    install_toolkit(&window_);
    create_document_state();
    window_.create_main_window();
  }
  ~ProgramInThisProcess() override {
    window_.close_main_window();
    join_background_load();
    release_document_state();
    install_toolkit(nullptr);
  }

  void open(const std::filesystem::path& file) {
    window_.queue_dialog_answer(std::string(file.string()));
    window_.click_toolbar_button(0);
    ASSERT_TRUE(window_.wait_for_threads(std::chrono::seconds(120)));
  }

  std::vector<std::string> message_texts() {
    std::vector<std::string> texts;
    for (const auto& message : window_.take_messages()) texts.push_back(message.text);
    return texts;
  }

  // The table's rows as UTF-8 texts.
  Rows shown_rows() {
    Rows rows;
    std::vector<std::string_view> cells;
    for (std::int64_t row = 0; row < table_store().row_count(); ++row) {
      table_store().row_cells(row, cells);
      rows.emplace_back();
      for (std::string_view cell : cells) rows.back().emplace_back(cell);
    }
    return rows;
  }

  TemporaryFolder program_;
  TemporaryFolder data_;
  HeadlessToolkit window_;
};

// A single line of a little over 256 MiB, without a line end, quote or any of the
// separators a file's own is chosen from: the whole file is one header field, so
// long that eight pixels a byte for its column no longer fit in an int. Its bytes
// cycle through the other printable characters, so that a byte lost or moved
// anywhere shows.
TEST_F(ProgramInThisProcess, ASingleLineOf256MiBIsOneColumnTitleAndExportsWhole) {
  constexpr std::size_t kBytes = (std::size_t{256} << 20) + 4096;
  std::string line(kBytes, '\0');
  const std::string cycle =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 !#$%&'()*+-./:<=>?@[]^_`{}~";
  for (std::size_t i = 0; i < kBytes; ++i) line[i] = cycle[i % cycle.size()];
  open(data_.write("one line.csv", line));
  EXPECT_EQ(message_texts(), std::vector<std::string>{});
  const TableStore& table = table_store();
  ASSERT_EQ(table.column_count(), 2);
  EXPECT_TRUE(table.column_title(1) == line);
  EXPECT_EQ(table.column_width(1), std::numeric_limits<int>::max());
  EXPECT_EQ(table.row_count(), 0);
  const std::vector<std::string>& fields = window_.combo(Control::组合框_字段).items;
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_TRUE(fields[0] == line);
  EXPECT_EQ(window_.control(Control::标签_总页数).text, "/0页,共0行(除标题行),以及1个字段");

  window_.click(Control::按钮_后页);
  window_.click(Control::按钮_尾页);
  window_.type(Control::编辑框_值, "x");
  window_.click(Control::按钮_筛选);
  window_.fix_local_date_time({2024, 3, 5, 14, 7, 9});
  window_.click(Control::按钮_导出);
  ASSERT_TRUE(window_.wait_for_threads(std::chrono::seconds(120)));
  EXPECT_EQ(message_texts(), (std::vector<std::string>{filter_result(0), kExportSuccess}));
  const std::string exported = read_bytes(program_.path() / kExportName);
  ASSERT_EQ(exported.size(), kBytes + 7);
  EXPECT_TRUE(exported.starts_with("[ID],") && exported.ends_with("\r\n"));
  EXPECT_TRUE(std::string_view(exported).substr(5, kBytes) == line);
}

// The next file is read in slices with events dispatched between them, so a page
// or export click can arrive while the table and the lines still hold the previous
// document. Such a click must show and write that document's texts as they are,
// in that document's encoding, and an export it starts must be written whole
// before the load takes the table over.
TEST_F(ProgramInThisProcess, AClickWhileTheNextFileIsReadKeepsThePreviousDocumentsEncoding) {
  // 城市,x and rows 北京k,y in UTF-8 (bytes from iconv -t UTF-8).
  std::string previous = "\xe5\x9f\x8e\xe5\xb8\x82,x\n";
  for (int k = 1; k <= 25; ++k) previous += "\xe5\x8c\x97\xe4\xba\xac" + std::to_string(k) + ",y\n";
  // Plain ASCII, which detection calls ANSI; mixed line ends, so that the table is
  // taken only after the line ends have been normalised.
  std::string next = "id,name\r\n";
  for (int k = 0; k < 3000; ++k) next += k % 3 == 2 ? "12345,a short row\n" : "12345,a short row\r\n";
  open(data_.write("previous.csv", previous));

  // From the open on, every call for events dispatches, however little time has
  // passed: the clicks then come at the first dispatch after the next file's
  // encoding is known, which is the last before the seven buttons are disabled.
  bool clicked = false;
  bool buttons_were_enabled = false;
  Rows rows_during_the_read;
  std::function<void()> click_once_the_encoding_is_known = [&] {
    detail::next_dispatch_ms = 0;
    const DocumentState& doc = document();
    if (doc.encoding_code != EncodingCode::ansi) {
      window_.call_later(0, click_once_the_encoding_is_known);
      return;
    }
    clicked = true;
    buttons_were_enabled = window_.control(Control::按钮_导出).enabled;
    window_.click(Control::按钮_后页);
    window_.fix_local_date_time({2024, 3, 5, 14, 7, 9});
    window_.click(Control::按钮_导出);
    rows_during_the_read = shown_rows();
  };
  detail::next_dispatch_ms = 0;
  window_.call_later(0, click_once_the_encoding_is_known);
  open(data_.write("next.csv", next));

  ASSERT_TRUE(clicked);
  ASSERT_TRUE(buttons_were_enabled);
  Rows page_two;
  for (int k = 21; k <= 25; ++k) page_two.push_back({std::to_string(k), "北京" + std::to_string(k), "y"});
  EXPECT_EQ(rows_during_the_read, page_two);
  EXPECT_EQ(message_texts(), std::vector<std::string>{kExportSuccess});
  std::string expected = "[ID],\xe5\x9f\x8e\xe5\xb8\x82,x\r\n";
  for (int k = 21; k <= 25; ++k)
    expected += std::to_string(k) + ",\xe5\x8c\x97\xe4\xba\xac" + std::to_string(k) + ",y\r\n";
  EXPECT_EQ(read_bytes(program_.path() / kExportName), expected);
  // The next file is on view afterwards.
  EXPECT_EQ(shown_rows().front(), (std::vector<std::string>{"1", "12345", "a short row"}));
}

// The page buttons come back, while the next file is still loading, in a dispatch
// of their own: a page click there must read the next file's lines, not the lines
// the previous file's load left in all_lines.
TEST_F(ProgramInThisProcess, APageClickAsTheNextFilesButtonsComeBackShowsTheNextFile) {
  std::string previous = "old,x\r\n";
  for (int k = 1; k <= 45; ++k) previous += "old " + std::to_string(k) + ",x\r\n";
  open(data_.write("previous.csv", previous));
  const std::shared_ptr<const DocumentRecords> previous_lines = document().loading_records;
  ASSERT_NE(previous_lines, nullptr);

  // From the open on, every call for events dispatches and the hook looks again at
  // each dispatch, so the click comes in the first one after the buttons are back.
  bool clicked = false;
  Rows rows_after_the_click;
  std::function<void()> click_once_the_buttons_are_back = [&] {
    detail::next_dispatch_ms = 0;
    const DocumentState& doc = document();
    const bool next_file_loading =
        doc.load_sequence_running && doc.loading_records != nullptr && doc.loading_records != previous_lines;
    if (!next_file_loading || !window_.control(Control::按钮_后页).enabled) {
      window_.call_later(0, click_once_the_buttons_are_back);
      return;
    }
    clicked = true;
    window_.click(Control::按钮_后页);
    rows_after_the_click = shown_rows();
  };
  detail::next_dispatch_ms = 0;
  window_.call_later(0, click_once_the_buttons_are_back);
  open(data_.write("next.csv", numbered_rows(30)));

  ASSERT_TRUE(clicked);
  EXPECT_EQ(rows_after_the_click, numbered_table_rows(21, 30));
  EXPECT_EQ(shown_rows(), numbered_table_rows(21, 30));
  EXPECT_EQ(window_.control(Control::编辑框_页码).text, "2");
}

// The descriptor through which the program reads the file: the one open descriptor
// of this process that names it; -1 when there is not exactly one.
int descriptor_of(const std::filesystem::path& file) {
  const std::filesystem::path wanted = std::filesystem::canonical(file);
  int found = -1;
  int matches = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
    if (!error && target == wanted) {
      found = std::stoi(entry.path().filename().string());
      ++matches;
    }
  }
  return matches == 1 ? found : -1;
}

// A file that opened and loaded fine but whose reads fail afterwards (a disk or a
// network share gone bad) is reported at the page click, the filter or the export
// that finds out, once; the window then shows nothing of the file, no export is
// left behind, and the next file opens. The failure is made for real: the
// program's descriptor of the file is replaced by one that pread refuses.
TEST_F(ProgramInThisProcess, AFileThatCannotBeReadAfterTheOpenIsReported) {
  struct Substitute {
    const char* name;
    int (*open)();
  };
  const Substitute substitutes[] = {
      {"write-only (EBADF)", [] { return ::open("/dev/null", O_WRONLY | O_CLOEXEC); }},
      {"a pipe (ESPIPE)",
       [] {
         int ends[2];
         if (pipe2(ends, O_CLOEXEC) != 0) return -1;
         ::close(ends[1]);
         return ends[0];
       }},
  };
  enum class Action { page, filter, export_titles, export_rows };
  const std::pair<Action, const char*> actions[] = {{Action::page, "a page click"},
                                                    {Action::filter, "a filter"},
                                                    {Action::export_titles, "an export's title record"},
                                                    {Action::export_rows, "an export's rows"}};
  for (const Substitute& substitute : substitutes) {
    for (const auto& [action, action_name] : actions) {
      SCOPED_TRACE(std::string(substitute.name) + " under " + action_name);
      const auto file = data_.write("failing.csv", numbered_rows(25));
      open(file);
      ASSERT_EQ(message_texts(), std::vector<std::string>{});
      const int descriptor = descriptor_of(file);
      ASSERT_GE(descriptor, 0);
      const int replacement = substitute.open();
      ASSERT_GE(replacement, 0);
      const auto break_the_file = [&] {
        ASSERT_EQ(dup2(replacement, descriptor), descriptor);
        ::close(replacement);
      };
      window_.fix_local_date_time({2024, 3, 5, 14, 7, 9});
      switch (action) {
        case Action::page:
          break_the_file();
          window_.click(Control::按钮_后页);
          break;
        case Action::filter:
          break_the_file();
          window_.select(Control::组合框_字段, 1);
          window_.type(Control::编辑框_值, "name 2");
          window_.click(Control::按钮_筛选);
          break;
        case Action::export_titles:
          break_the_file();
          window_.click(Control::按钮_导出);
          break;
        case Action::export_rows:
          // The title record is read at the click, the rows by the writer.
          window_.hold_next_thread();
          window_.click(Control::按钮_导出);
          break_the_file();
          window_.release_held_thread();
          break;
      }
      ASSERT_TRUE(window_.wait_for_threads(std::chrono::seconds(60)));
      window_.dispatch_pending_events();

      EXPECT_EQ(message_texts(), std::vector<std::string>{read_failure("读取文件时出错", file)});
      EXPECT_EQ(window_.control(Control::主窗口).text, "Tarnlow  V2.3.1");
      EXPECT_EQ(table_store().column_count(), 0);
      EXPECT_EQ(table_store().row_count(), 0);
      EXPECT_EQ(document().all_lines, nullptr);
      EXPECT_EQ(document().file_path, "");
      EXPECT_EQ(document().is_idle, 1);
      EXPECT_EQ(document().filter_active, 0);
      for (const Control button : {Control::按钮_筛选, Control::按钮_前页, Control::按钮_首页, Control::按钮_后页,
                                   Control::按钮_尾页, Control::按钮_导出, Control::按钮_转至页}) {
        EXPECT_TRUE(window_.control(button).enabled);
      }
      EXPECT_EQ(window_.control(Control::按钮_导出).text, "导出筛选结果");
      EXPECT_TRUE(std::filesystem::is_empty(program_.path()));
      // A case that failed leaves nothing for the next to trip over.
      for (const auto& entry : std::filesystem::directory_iterator(program_.path())) {
        std::filesystem::remove_all(entry.path());
      }

      open(data_.write("next.csv", numbered_rows(3)));
      EXPECT_EQ(message_texts(), std::vector<std::string>{});
      EXPECT_EQ(shown_rows(), numbered_table_rows(1, 3));
    }
  }
}

}  // namespace
}  // namespace tarnlow::testing
