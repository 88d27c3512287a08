/*
 * Checks scan_file against a plain single-pass reference. Each test writes content into a
 * temporary folder, opens and scans it through scan_of, and then compares record starts, line-end
 * counts, the UTF-8 census, quote state and the chosen record format with what the reference
 * computes from the same bytes. Large cases go past the two-halves size, so the split read must
 * still agree with one pass. The between_slices callback runs between slices of the read; tests
 * use it to count calls, check the thread, and shrink or grow the file mid-scan. ScanRequest
 * fields force an encoding or format, move the two-halves threshold, or set a stop flag.
 */
#include "loading/file_scan.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "shared/line_end_counting.h"
#include "shared/record_reference.h"
#include "shared/utf8_reference.h"
#include "test_files.h"

namespace tarnlow {
namespace {

using namespace std::string_literals;
using tarnlow::testing::TemporaryFolder;

// A UTF-8 byte-order mark; content that starts with it has its first record begin after these
// three bytes, as expect_results_of_one_pass assumes.
constexpr std::string_view kUtf8Mark = "\xef\xbb\xbf";
// The scan's head is compared with at most this many leading bytes of the content.
constexpr std::size_t kHeadBytes = 500;
// From this size on a file is read in two halves at once.
constexpr std::size_t kTwoHalves = std::size_t{16} << 20;

// Opens and scans the file. A failed open is both reported as a test failure and returned as a
// FileScan carrying only that status, so callers that check scan.status stop there. An empty
// between_slices is the default.
FileScan scan_of(const std::filesystem::path& path, const std::function<void()>& between_slices = {},
                 const ScanRequest& request = {}) {
  const DocumentFile::Opened opened = DocumentFile::open(path);
  EXPECT_EQ(opened.status, FileReadStatus::ok);
  if (opened.status != FileReadStatus::ok) {
    FileScan refused;
    refused.status = opened.status;
    return refused;
  }
  return scan_file(opened.file, request, between_slices);
}

// Copies the index's offsets, positions 0 to size()-1, into a vector so they compare directly with
// the reference's starts.
std::vector<std::uint64_t> starts_of(const RecordIndex& index) {
  std::vector<std::uint64_t> starts;
  for (std::int64_t k = 0; k < index.size(); ++k) starts.push_back(index[k]);
  return starts;
}

// Every record of a scanned file, read back from the file.
std::vector<std::string> records_read_back(const FileScan& scan) {
  // Record numbers start at 1, so k runs from 1 through count().
  RecordReader reader(scan.records);
  std::vector<std::string> records;
  for (std::int64_t k = 1; k <= scan.records->count(); ++k) records.emplace_back(reader.record(RecordNumber{k}));
  // The reader's status is checked once after every record is read, so a failure on any of them
  // fails the test.
  EXPECT_EQ(reader.status(), FileReadStatus::ok);
  return records;
}

// What one plain pass over the whole content finds, compared with the scan: its
// records are the reference's under the format the scan chose.
void expect_results_of_one_pass(const FileScan& scan, std::string_view content) {
  // ASSERT leaves the helper on a failed scan, before scan.records is used.
  ASSERT_EQ(scan.status, FileReadStatus::ok);
  // substr clamps to the content, so a 10-byte file must give a 10-byte head and a larger one
  // exactly 500 bytes.
  EXPECT_TRUE(scan.head == content.substr(0, kHeadBytes));
  // The reference starts reading at offset 3 after a leading byte-order mark, otherwise at 0.
  const std::uint64_t first_record = content.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0;
  const RecordFormat& format = scan.records->format;
  // The reference splits with the separator the scan chose and its need for a character check, so
  // this compares the splitting under the scan's own format rather than under a fixed comma.
  const reference::Reading expected =
      reference::read_records(content, format.separator, separator_needs_character_check(format), first_record);
  EXPECT_EQ(starts_of(*scan.records->starts), expected.starts);
  // Only whether some quote stays open is compared here; its line is checked in
  // TellsTheLineOfAQuoteThatNeverCloses.
  EXPECT_EQ(scan.records->unclosed_quote_line.has_value(), !expected.unclosed_quotes.empty());
  // holds_quotes must be true whenever any '"' byte occurs, inside a quoted field or not.
  EXPECT_EQ(scan.records->holds_quotes, content.find('"') != std::string_view::npos);
  EXPECT_EQ(scan.line_ends.counts(), count_line_ends(content));
  EXPECT_EQ(scan.line_ends.raw_line_count(), count_lines(content));
  const reference::Utf8Reading reading = reference::read_as_utf8(content);
  const bool utf8 = reference::says_utf8(reading);
  EXPECT_EQ(scan.census.says_utf8(), utf8);
  // A census stops counting once the file cannot be UTF-8; until then it counts all.
  if (utf8) {
    EXPECT_EQ(scan.census.well_formed(), reading.well_formed_multibyte);
    EXPECT_EQ(scan.census.ill_formed(), reading.ill_formed);
  }
}

// Repeatable for a seed. Each byte takes one of 41 equally likely values: 0 gives CR, 1 LF, 2 the
// byte 0xE4, 3 a quote and 4 a comma. The rest give 'a'+p, which for p from 31 to 40 runs past 127
// into the bytes 0x80 to 0x89, so lead and continuation bytes both occur.
std::string random_content(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> pick(0, 40);
  std::string content(size, 'x');
  for (char& byte : content) {
    const int p = pick(random);
    byte = p == 0 ? '\r' : p == 1 ? '\n' : p == 2 ? '\xe4' : p == 3 ? '"' : p == 4 ? ',' : static_cast<char>('a' + p);
  }
  return content;
}

// Each case is scanned and compared with the one-pass reference. Cases that list records also have
// them read back forwards, then backwards through a 3-byte window; the random case lists none, so
// only the reference comparison applies to it.
TEST(FileScanTest, RecordsAreThoseOfTheQuoteRule) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> records;
  };
  const std::string random = random_content(1000, 1);
  const Case cases[] = {
      {"CR LF, and CR LF last", "h,k\r\np,q\r\n", {"h,k", "p,q"}},
      {"an empty line", "h\r\n\r\nx", {"h", "", "x"}},
      {"no line end last", "h\r\nx", {"h", "x"}},
      {"LF and a lone CR last", "a\nb\rc\r", {"a", "b", "c"}},
      {"mixed line ends", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"CR, CR LF, LF", "\r\r\n\n", {"", "", ""}},
      {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
      {"only a line end", "\r\n", {""}},
      {"empty file", "", {""}},
      {"NUL bytes stay in the record", "a\0b\nc"s, {"a\0b"s, "c"}},
      {"byte-order mark", "\xef\xbb\xbfid\r\n1", {"id", "1"}},
      {"byte-order mark alone", "\xef\xbb\xbf", {""}},
      {"byte-order mark and a line end", "\xef\xbb\xbf\n", {""}},
      {"half a byte-order mark stays in record 1", "\xef\xbbx\n", {"\xef\xbbx"}},
      {"a quote right after the byte-order mark opens a field", "\xef\xbb\xbf\"a\nb\",c\n", {"\"a\nb\",c"}},
      {"LF in quotes", "a,b\n\"x\ny\",z\n1,2\n", {"a,b", "\"x\ny\",z", "1,2"}},
      {"CR LF in quotes", "a,b\r\n\"x\r\ny\",z\r\n", {"a,b", "\"x\r\ny\",z"}},
      {"CR in quotes", "a,b\r\"x\ry\",z\r", {"a,b", "\"x\ry\",z"}},
      {"a quoted field last of all, no line end", "a,b\n1,\"two\nlines\"", {"a,b", "1,\"two\nlines\""}},
      {"a quote in a field opens nothing", "a,b\n5\" disk,x\ny,z", {"a,b", "5\" disk,x", "y,z"}},
      {"a quote that never closes ends its record at its line end",
       "h,k\n1,2\n\"bad,3\n4,5\n",
       {"h,k", "1,2", "\"bad,3", "4,5"}},
      {"random", random, {}},
  };
  TemporaryFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites the same data.csv.
    const FileScan scan = scan_of(folder.write("data.csv", c.content));
    expect_results_of_one_pass(scan, c.content);
    ASSERT_EQ(scan.status, FileReadStatus::ok);
    // Only the random case has an empty record list.
    if (c.records.empty()) continue;
    EXPECT_EQ(records_read_back(scan), c.records);
    // Read backwards, record by record, through a window of a few bytes.
    RecordReader reader(scan.records, 3);
    // Goes from the last record to the first; k - 1 turns the 1-based record number into the
    // vector index.
    for (auto k = static_cast<std::int64_t>(c.records.size()); k >= 1; --k) {
      EXPECT_EQ(reader.record(RecordNumber{k}), c.records[static_cast<std::size_t>(k - 1)]) << k;
    }
  }
}

// A large content of lines with every kind of line end, UTF-8 or GBK; or of
// records with quoted fields (line breaks and separators in quotes, doubled
// quotes); or one line; or lines up to near the middle and one line from there; or
// comma-separated lines for a third of the content and semicolon-separated ones
// after them.
enum class Filler { utf8_lines, gbk_lines, quoted_records, one_line, lines_then_one_line, commas_then_semicolons };

// Appends randomly chosen sample lines, with fixed seed 3, until the content reaches size, then
// truncates to exactly size, so the last sample is usually cut. Each samples array is chosen by
// filler; for one_line a single append of size 'x' bytes fills it all.
std::string large_content(Filler filler, std::size_t size) {
  // "中文" and "é" in UTF-8; "中文" in GBK is D6 D0 CE C4.
  static constexpr std::string_view kUtf8Lines[] = {"1,\xe4\xb8\xad\xe6\x96\x87,x\r\n", "22,\xc3\xa9t\xc3\xa9\n",
                                                    "333,plain\r", "\r\n", "4444,\xf0\x9f\x98\x80\n"};
  static constexpr std::string_view kGbkLines[] = {"1,\xd6\xd0\xce\xc4,x\r\n", "22,\xd6\xd0\n", "333,plain\r", "\r\n"};
  static constexpr std::string_view kQuotedRecords[] = {"1,\"a,b\",x\r\n", "\"two\nlines\",2,y\n",
                                                        "3,\"say \"\"hi\"\"\",z\r", "\"\r\n\",\"\",\"\"\r\n"};
  static constexpr std::string_view kSemicolonLines[] = {"1;\"a;b\";x\n", "2;b;\"y\nz\"\n"};
  std::string content;
  // The loop can overshoot size by at most one sample, and every sample is shorter than 32 bytes.
  content.reserve(size + 32);
  std::mt19937 random(3);
  while (content.size() < size) {
    switch (filler) {
      case Filler::utf8_lines:
      // lines_then_one_line starts as UTF-8 lines; its tail is overwritten below.
      case Filler::lines_then_one_line: content += kUtf8Lines[random() % std::size(kUtf8Lines)]; break;
      case Filler::gbk_lines: content += kGbkLines[random() % std::size(kGbkLines)]; break;
      case Filler::quoted_records: content += kQuotedRecords[random() % std::size(kQuotedRecords)]; break;
      case Filler::commas_then_semicolons:
        // Comma-separated quoted records fill the first third and semicolon lines the remaining
        // two thirds, so the file as a whole holds more semicolon records.
        content += content.size() < size / 3 ? kQuotedRecords[random() % std::size(kQuotedRecords)]
                                             : kSemicolonLines[random() % std::size(kSemicolonLines)];
        break;
      case Filler::one_line: content.append(size, 'x'); break;
    }
  }
  // Cuts off the overshoot of the last append.
  content.resize(size);
  if (filler == Filler::lines_then_one_line) {
    // For the large test's size of 16,777,218 bytes, the middle is 8,388,609 and the fill starts
    // at 8,388,509, so the second half holds no line end.
    std::fill(content.begin() + static_cast<std::ptrdiff_t>(size / 2 - 100), content.end(), 'x');
  }
  return content;
}

// Each case builds content just over the two-halves size, writes its bytes at a set distance from
// the middle, and can overwrite the first and last bytes. It then demands the results of one pass,
// the expected separator, and at least two callbacks, all on the calling thread.
TEST(FileScanTest, LargeFilesReadInTwoHalvesGiveTheResultsOfOnePass) {
  struct Case {
    const char* name;
    Filler filler;
    // Bytes written so that the first of them lies `at` bytes from the middle.
    std::string bytes;
    int at;
    std::string first;  // what the content starts with
    std::string last;   // what the content ends with
  };
  const Case cases[] = {
      {"CR LF split by the middle", Filler::utf8_lines, "x\r\nx", -2, "", ""},
      {"CR LF starting at the middle", Filler::utf8_lines, "x\r\nx", -1, "", ""},
      {"LF just before the middle", Filler::utf8_lines, "x\nx", -2, "", ""},
      {"LF at the middle", Filler::utf8_lines, "x\nx", -1, "", ""},
      {"lone CR just before the middle", Filler::utf8_lines, "x\rx", -2, "", ""},
      {"lone CR at the middle", Filler::utf8_lines, "x\rx", -1, "", ""},
      {"second byte of a three-byte sequence", Filler::utf8_lines, "\xe4\xb8\xad", -1, "", ""},
      {"third byte of a three-byte sequence", Filler::utf8_lines, "\xe4\xb8\xad", -2, "", ""},
      {"second byte of a four-byte sequence", Filler::utf8_lines, "\xf0\x9f\x98\x80", -1, "", ""},
      {"fourth byte of a four-byte sequence", Filler::utf8_lines, "\xf0\x9f\x98\x80", -3, "", ""},
      {"a sequence cut short by a CR LF at the middle", Filler::utf8_lines, "\xe4\xb8\r\n", -2, "", ""},
      {"a run of continuation bytes across the middle", Filler::utf8_lines, "\xe4\x80\x80\x80\x80\x80\x80", -1, "", ""},
      {"a CR, then continuation bytes at the middle", Filler::utf8_lines, "\r\x80\x80\n", -1, "", ""},
      {"a GBK pair split by the middle", Filler::gbk_lines, "\xd6\xd0", -1, "", ""},
      {"a byte-order mark first", Filler::utf8_lines, "", 0, std::string(kUtf8Mark), ""},
      {"a sequence cut by the end of the file", Filler::utf8_lines, "", 0, "", "\xf0\x9f\x98"},
      {"one line, LF last of all", Filler::one_line, "", 0, "", "\n"},
      {"one line, CR LF last of all", Filler::one_line, "", 0, "", "\r\n"},
      {"one line, lone CR last of all", Filler::one_line, "", 0, "", "\r"},
      {"no line end in the second half", Filler::lines_then_one_line, "", 0, "", ""},
      {"quoted records", Filler::quoted_records, "", 0, "", ""},
      // The second half begins in quotes; its reading from a record start meets the
      // right one on the line after the closing quote.
      {"the middle in a quoted field with line breaks", Filler::utf8_lines, "\n\"in\nquotes\n\n,\r\nend\"", -5, "", ""},
      {"a quote that never closes in the first half", Filler::utf8_lines, "\n\"never closed,", -(1 << 20), "", ""},
      {"a quote that never closes in the second half", Filler::utf8_lines, "\n\"never closed,", 1 << 20, "", ""},
      {"the first third favours the comma, the file the semicolon", Filler::commas_then_semicolons, "", 0, "", ""},
  };
  TemporaryFolder folder;
  // Two bytes over the threshold, so the file is read in two halves; the middle, size / 2, is
  // 8,388,609.
  const std::size_t size = kTwoHalves + 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string content = large_content(c.filler, size);
    // With at = -2 and "x\r\nx", the CR lands just before the middle and the LF on it, so the pair
    // straddles the split; at = -1 puts the CR on the middle itself.
    content.replace(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(size / 2) + c.at), c.bytes.size(), c.bytes);
    // Overwrites in place without changing the size; empty first or last strings leave the content
    // as it is.
    content.replace(0, c.first.size(), c.first);
    content.replace(content.size() - c.last.size(), c.last.size(), c.last);
    const std::thread::id caller = std::this_thread::get_id();
    int calls = 0;
    bool elsewhere = false;
    // The callback counts its calls and notes whether any of them ran on a thread other than the
    // test's.
    const FileScan scan = scan_of(folder.write("large.csv", content), [&] {
      ++calls;
      elsewhere |= std::this_thread::get_id() != caller;
    });
    expect_results_of_one_pass(scan, content);
    // Only the commas-then-semicolons content, whose semicolon lines fill two thirds, must give
    // ";".
    EXPECT_EQ(scan.records->format.separator, c.filler == Filler::commas_then_semicolons ? ";" : ",");
    // The window is kept alive while the file is read, on its own thread.
    EXPECT_GE(calls, 2);
    EXPECT_FALSE(elsewhere);
  }
}

// One size, 9 MiB, stays under the two-halves size and is read in one piece; the other is read in
// two halves. Both must report changed once the file is cut to 1 MiB during the read.
TEST(FileScanTest, ReportsAFileCutShortWhileItIsRead) {
  TemporaryFolder folder;
  for (const std::size_t size : {std::size_t{9} << 20, kTwoHalves + 2}) {
    SCOPED_TRACE(size);
    const std::filesystem::path path = folder.write("shrinking.csv", large_content(Filler::utf8_lines, size));
    // Runs between every pair of slices; after the first call the file already is 1 MiB.
    const FileScan scan = scan_of(path, [&path] { std::filesystem::resize_file(path, 1 << 20); });
    EXPECT_EQ(scan.status, FileReadStatus::changed);
  }
}

// The file grows on the first callback only, yet the results must be those of the content as
// written, so bytes added after opening are not read.
TEST(FileScanTest, AFileGrownWhileItIsReadIsReadAsItWasWhenOpened) {
  TemporaryFolder folder;
  const std::string content = large_content(Filler::utf8_lines, std::size_t{9} << 20);
  const std::filesystem::path path = folder.write("growing.csv", content);
  bool grown = false;
  const FileScan scan = scan_of(path, [&] {
    // The temporary stream opens in append mode and is flushed and closed at the end of the
    // statement.
    if (!grown) std::ofstream(path, std::ios::binary | std::ios::app) << "more,lines\r\nstill more\r\n";
    grown = true;
  });
  ASSERT_TRUE(grown);
  expect_results_of_one_pass(scan, content);
}

// The GBK bytes are Python's "...".encode("gbk"): 名 C3 FB, 值 D6 B5, 東 96 7C,
// 亅 81 7C, ｜ A3 FC; in UTF-8 中 is E4 B8 AD.
TEST(FileScanTest, ChoosesTheSeparatorTheWholeFileFavours) {
  // Each long record is "p;", 5 MiB of 'q' and an LF. Three of them against two "1,2" lines must
  // make the semicolon win, so each must still count as one two-field record though it spans
  // slices.
  const std::string long_records = "p;" + std::string(std::size_t{5} << 20, 'q') + "\n";
  struct Case {
    const char* name;
    std::string content;
    EncodingCode forced;
    RecordFormat format;
  };
  // clang-format off
  const Case cases[] = {
      {"comma", "a,b,c\n1,2,3\n", EncodingCode::undecided, {",", CharacterRule::code_page_936}},
      {"tab, with commas in the values", "a\tb\n1,5\t2,5\n3\t4\n", EncodingCode::undecided, {"\t", CharacterRule::code_page_936}},
      {"semicolon", "a;b\n1,5;2\n", EncodingCode::undecided, {";", CharacterRule::code_page_936}},
      {"| in GBK after characters that end in 7C", "\xc3\xfb|\xd6\xb5\n\x96\x7c|\x81\x7c\n\xa3\xfc|x\n",
       EncodingCode::undecided, {"|", CharacterRule::code_page_936}},
      {"| in UTF-8", "\xe4\xb8\xad|a\n\xe4\xb8\xad|b\n", EncodingCode::undecided, {"|", CharacterRule::utf8}},
      {"more records, not more separators", "a;b;c;d;e\n1,2\n3,4\n", EncodingCode::undecided, {",", CharacterRule::code_page_936}},
      {"as many records: the more fields", "a,b;c;d\n1,2;3;4\n", EncodingCode::undecided, {";", CharacterRule::code_page_936}},
      {"as many records and fields: the comma", "a,b\tc\n1,2\t3\n", EncodingCode::undecided, {",", CharacterRule::code_page_936}},
      {"one field everywhere: the comma", "abc\ndef\n", EncodingCode::undecided, {",", CharacterRule::code_page_936}},
      {"an empty file: the comma", "", EncodingCode::undecided, {",", CharacterRule::code_page_936}},
      {"separators in quotes do not count", "\"a;b\",c\n\"1;2\",3\n", EncodingCode::undecided, {",", CharacterRule::code_page_936}},
      {"the rule of a forced encoding", "\x96\x7c|a\n", EncodingCode::utf8, {"|", CharacterRule::utf8}},
      // Each long record's separator lies in one 4 MiB slice of the read and its end
      // in a later one that holds no semicolon: the record still has two fields.
      {"records whose fields lie in several slices", long_records + long_records + long_records + "1,2\n1,2\n",
       EncodingCode::undecided, {";", CharacterRule::code_page_936}},
  };
  // clang-format on
  TemporaryFolder folder;
  // Each case is scanned with its forced encoding, undecided leaving the choice to the scan, and
  // must give the listed format and the results of one pass.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FileScan scan = scan_of(folder.write("data.csv", c.content), {}, {.encoding = c.forced});
    ASSERT_EQ(scan.status, FileReadStatus::ok);
    EXPECT_EQ(scan.records->format, c.format);
    expect_results_of_one_pass(scan, c.content);
  }
}

TEST(FileScanTest, TellsTheLineOfAQuoteThatNeverCloses) {
  // Lines 4 to `last`, each its own record, with doubled quotes only: they keep a
  // quote before them open to the end.
  const auto rows_up_to = [](int last) {
    // Each row holds a doubled quote, two quote bytes, so a quote already open before the rows
    // stays open through them.
    std::string rows;
    for (int k = 4; k <= last; ++k) rows += std::to_string(k) + ",\"\",x\r\n";
    return rows;
  };
  struct Case {
    const char* name;
    std::string content;
    std::optional<std::int64_t> line;
    std::int64_t records;
  };
  const Case cases[] = {
      {"at line 3 of 100,000", "h,k\r\n1,2\r\n\"bad,3\r\n" + rows_up_to(100'000), 3, 100'000},
      {"at line 99,999, after a line break in quotes",
       "h,k\r\n\"1\n2\",3\r\n" + rows_up_to(99'998) + "\"bad,3\r\n\"\",x\r\n", 99'999, 99'999},
      {"closed by a later single quote", "h,k\r\n\"bad,3\r\n" + rows_up_to(100'000) + "a,\"b\"\r\n", std::nullopt, 2},
  };
  TemporaryFolder folder;
  for (const Case& c : cases) {
    // A threshold of 0 makes even these small files be read in two halves; 1 << 40 keeps them in
    // one piece.
    for (const std::uint64_t two_halves_from : {std::uint64_t{0}, std::uint64_t{1} << 40}) {
      SCOPED_TRACE(std::string(c.name) + (two_halves_from == 0 ? ", in two halves" : ", in one piece"));
      const FileScan scan = scan_of(folder.write("data.csv", c.content), {}, {.two_halves_from = two_halves_from});
      expect_results_of_one_pass(scan, c.content);
      EXPECT_EQ(scan.records->unclosed_quote_line, c.line);
      EXPECT_EQ(scan.records->count(), c.records);
    }
  }
}

// A given format is used as is: under ";" the quotes after "a," lie mid-field and open nothing,
// while the quote starting "e;f opens a field whose LF stays in record 2.
TEST(FileScanTest, ReadsWithAGivenFormat) {
  TemporaryFolder folder;
  const std::string content = "a,\"b;c\";d\n\"e;f\n\"g\n";
  const RecordFormat semicolon{";", CharacterRule::utf8};
  const FileScan scan = scan_of(folder.write("data.csv", content), {}, {.format = semicolon});
  EXPECT_EQ(scan.records->format, semicolon);
  expect_results_of_one_pass(scan, content);
  EXPECT_EQ(records_read_back(scan), (std::vector<std::string>{"a,\"b;c\";d", "\"e;f\n\"g"}));
}

// A valid multibyte UTF-8 sequence gives utf8, a forced ansi overrides that, and the GBK pair
// gives ansi.
TEST(FileScanTest, DecidesTheEncoding) {
  TemporaryFolder folder;
  const std::filesystem::path utf8 = folder.write("utf8.csv", "\xe4\xb8\xad,a\n");
  EXPECT_EQ(scan_of(utf8).encoding, EncodingCode::utf8);
  EXPECT_EQ(scan_of(utf8, {}, {.encoding = EncodingCode::ansi}).encoding, EncodingCode::ansi);
  EXPECT_EQ(scan_of(folder.write("gbk.csv", "\xd6\xd0,a\n")).encoding, EncodingCode::ansi);
}

TEST(FileScanTest, StopsWhenAskedWhetherInOnePieceOrInTwoHalves) {
  TemporaryFolder folder;
  const auto path = folder.write("rows.csv", "id,text\n1,\"open\n2,b\n3,c\n");
  // The flag is set before the scan starts, so both read modes must end stopped and leave records
  // null.
  const std::atomic<bool> stop{true};
  for (const std::uint64_t two_halves_from : {std::uint64_t{0}, std::uint64_t{1} << 40}) {
    SCOPED_TRACE(two_halves_from == 0 ? "in two halves" : "in one piece");
    const FileScan scan = scan_of(path, {}, {.two_halves_from = two_halves_from, .stop_requested = &stop});
    EXPECT_EQ(scan.status, FileReadStatus::stopped);
    EXPECT_TRUE(scan.records == nullptr);
  }
}

}  // namespace
}  // namespace tarnlow
