/*
 * Tests head_of, which cuts an opened file down to a head that ends at a line end past the
 * preview. Also tests table_differs and corrections_of, which compare the load decisions made from
 * a 30-byte head with those made from the whole file. table_differs says whether the table must be
 * rebuilt; corrections_of gives the text naming each overturned decision.
 */
#include "loading/head_start.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "loading/file_scan.h"
#include "test_files.h"

namespace tarnlow {
namespace {

using tarnlow::testing::TemporaryFolder;

// A line of `length` bytes, its line end included.
std::string line_of(std::size_t length, std::string_view line_end = "\n") {
  // The length includes the line end: line_of(100) is 99 'x' and an LF, or 98 'x' and a CR LF.
  return std::string(length - line_end.size(), 'x') + std::string(line_end);
}

// The head ends just after the last line end at or before `bytes` that lies past the preview. A CR
// whose LF falls past the cut is not counted, and there is no head when the file fits within
// `bytes`, when `bytes` is 0, or when no line end follows the preview.
TEST(HeadOf, EndsAfterTheLastLineEndWithinTheHeadAndBeyondThePreview) {
  const std::string preview(PREVIEW_BYTES, 'p');
  struct Case {
    const char* name;
    std::string content;
    std::uint64_t bytes;
    std::optional<std::uint64_t> head_size;  // nothing: no head start
  };
  const std::string lines = preview + "\n" + line_of(100) + line_of(100);  // line ends at 501, 601, 701
  const Case cases[] = {
      {"cut after the last LF", lines + "tail", 650, 601},
      {"a line end right at the cut", lines + "tail", 701, 701},
      {"a CR whose LF lies past the cut", preview + "\n" + line_of(100, "\r\n") + "tail", 600, 501},
      {"a lone CR last", preview + "\n" + std::string(98, 'x') + "\rtail", 600, 600},
      {"no line end past the preview", std::string(300, 'p') + "\n" + std::string(600, 'x'), 900, std::nullopt},
      {"a file no larger than the head", lines, lines.size(), std::nullopt},
      {"no head wanted", lines + "tail", 0, std::nullopt},
  };
  TemporaryFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DocumentFile::Opened opened = DocumentFile::open(folder.write("head.csv", c.content));
    ASSERT_EQ(opened.status, FileReadStatus::ok);
    // Starts as changed so that an ok afterwards can only come from head_of.
    FileReadStatus status = FileReadStatus::changed;
    const std::shared_ptr<const DocumentFile> head = head_of(*opened.file, c.bytes, status);
    EXPECT_EQ(status, FileReadStatus::ok);
    ASSERT_EQ(head != nullptr, c.head_size.has_value());
    if (!head) continue;
    EXPECT_EQ(head->size(), *c.head_size);
    // The head reads the file's own bytes.
    std::string bytes(static_cast<std::size_t>(head->size()), '\0');
    ASSERT_EQ(head->read(0, bytes.size(), bytes.data()), FileReadStatus::ok);
    EXPECT_EQ(bytes, c.content.substr(0, bytes.size()));
  }
}

// Records of the file that start at the offsets.
std::shared_ptr<const DocumentRecords> records_at(const std::shared_ptr<const DocumentFile>& file,
                                                  const std::vector<std::uint64_t>& starts, RecordFormat format = {}) {
  // Builds an index from the given offsets, each push checked, and pairs it with the file and a
  // format that defaults when none is passed.
  auto index = std::make_shared<RecordIndex>();
  for (const std::uint64_t start : starts) EXPECT_EQ(index->push_back(start), BufferStatus::ok);
  return std::make_shared<const DocumentRecords>(DocumentRecords{file, index, std::move(format)});
}

TEST(Corrections, NameEachDecisionTheWholeFileOverturned) {
  TemporaryFolder folder;
  const auto whole_file = DocumentFile::open(folder.write("whole.csv", std::string(1000, 'x'))).file;
  // prefix(30) gives a 30-byte file over the same bytes, standing in for a head whose records
  // start at 0, 10 and 20.
  const auto head_file = whole_file->prefix(30);
  const auto head_records = records_at(head_file, {0, 10, 20});
  const LoadDecisions head{EncodingCode::utf8, "\r\n", head_records, kFirstRecord};
  struct Case {
    const char* name;
    LoadDecisions whole;
    bool differs;
    std::string corrections;
  };
  // Whole-file records past the head's 30 bytes change nothing. A changed encoding, separator or
  // header record, a head start at 20 that vanishes, or a last record that ends at 35 rather than
  // 30 each make the table differ. A changed line end alone is named as a correction but does not.
  const Case cases[] = {
      {"nothing", {EncodingCode::utf8, "\r\n", records_at(whole_file, {0, 10, 20, 30, 40}), kFirstRecord}, false, ""},
      {"encoding",
       {EncodingCode::ansi, "\r\n", records_at(whole_file, {0, 10, 20, 30}, {",", CharacterRule::code_page_936}),
        kFirstRecord},
       true,
       "编码已更正为<Ansi>"},
      {"line end only",
       {EncodingCode::utf8, "\n", records_at(whole_file, {0, 10, 20, 30}), kFirstRecord},
       false,
       "换行符已更正为<LF>"},
      {"separator and header line",
       {EncodingCode::utf8, "\r\n", records_at(whole_file, {0, 10, 20, 30}, {"\t", CharacterRule::utf8}),
        RecordNumber{2}},
       true,
       "分隔符已更正为<\\t> 标题行已更正为第2行"},
      {"a quoted field closed past the head",
       {EncodingCode::utf8, "\r\n", records_at(whole_file, {0, 10, 40}), kFirstRecord},
       true,
       "跨行的引号字段已按全文重新划分"},
      {"the head's last record goes on",
       {EncodingCode::utf8, "\r\n", records_at(whole_file, {0, 10, 20, 35}), kFirstRecord},
       true,
       "跨行的引号字段已按全文重新划分"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(table_differs(head, c.whole), c.differs);
    EXPECT_EQ(corrections_of(head, c.whole), c.corrections);
  }
}

}  // namespace
}  // namespace tarnlow
