/*
 * Checks scan_file against plain passes over the same bytes in memory. Each test writes a file to
 * a temporary folder, opens and scans it, then compares head bytes, line starts, line-end counts
 * and the UTF-8 census with reference functions. Small cases pin down line cutting, byte-order
 * marks and reading lines back forward and backward. Files past kTwoHalves get bytes planted
 * around the middle to test where the halves meet. A callback run between slices lets tests shrink
 * or grow the file mid-read and record which thread runs it.
 */
#include "loading/file_scan.h"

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

#include "script_harness.h"
#include "shared/line_cut_reference.h"
#include "shared/line_end_counting.h"
#include "shared/utf8_reference.h"

namespace tarnlow {
namespace {

using namespace std::string_literals;
using tarnlow::testing::TemporaryFolder;

constexpr std::string_view kUtf8Mark = "\xef\xbb\xbf";
// scan.head must equal the first 500 bytes, or the whole content when it is shorter, as substr
// gives.
constexpr std::size_t kHeadBytes = 500;
// From this size on a file is read in two halves at once.
constexpr std::size_t kTwoHalves = std::size_t{16} << 20;

// between_slices is handed to scan_file unchanged. A failed open is both a failed expectation and
// a FileScan holding only that status, so the callers' status assertion stops the case.
FileScan scan_of(const std::filesystem::path& path, const std::function<void()>& between_slices = {}) {
  const DocumentFile::Opened opened = DocumentFile::open(path);
  EXPECT_EQ(opened.status, FileReadStatus::ok);
  if (opened.status != FileReadStatus::ok) {
    FileScan refused;
    refused.status = opened.status;
    return refused;
  }
  return scan_file(opened.file, between_slices);
}

// Copies the index's offsets into a vector so one EXPECT_EQ compares them with the reference
// starts.
std::vector<std::uint64_t> starts_of(const RecordIndex& index) {
  std::vector<std::uint64_t> starts;
  for (std::int64_t k = 0; k < index.size(); ++k) starts.push_back(index[k]);
  return starts;
}

// Every line of a scanned file, read back from the file.
std::vector<std::string> lines_read_back(const FileScan& scan) {
  // Records are numbered from 1 to count(). The reader's status is checked once after every read,
  // so a failure on any line shows.
  RecordReader reader(scan.records);
  std::vector<std::string> lines;
  for (std::int64_t k = 1; k <= scan.records->count(); ++k) lines.emplace_back(reader.record(RecordNumber{k}));
  EXPECT_EQ(reader.status(), FileReadStatus::ok);
  return lines;
}

// What one plain pass over the whole content finds, compared with the scan.
void expect_results_of_one_pass(const FileScan& scan, std::string_view content) {
  ASSERT_EQ(scan.status, FileReadStatus::ok);
  EXPECT_TRUE(scan.head == content.substr(0, kHeadBytes));
  // Reference line starts begin at offset 3 when the mark is present, else at 0.
  const std::uint64_t first_line = content.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0;
  EXPECT_EQ(starts_of(scan.records->starts), reference::line_starts(content, first_line));
  EXPECT_EQ(scan.line_ends.finish(), count_line_ends(content));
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

std::string random_content(std::size_t size, unsigned seed) {
  // A fixed seed keeps each case's content the same on every run.
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> pick(0, 40);
  std::string content(size, 'x');
  for (char& byte : content) {
    const int p = pick(random);
    // p of 0, 1 or 2 gives CR, LF or lead byte 0xE4. Otherwise 'a' + p runs from 'd' past ASCII: p
    // = 40 gives 137, byte 0x89. The bytes 0x80–0x89 thus act as continuation bytes that sometimes
    // complete a sequence.
    byte = p == 0 ? '\r' : p == 1 ? '\n' : p == 2 ? '\xe4' : static_cast<char>('a' + p);
  }
  return content;
}

TEST(FileScanTest, LinesAreThoseOfAPlainCut) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> lines;
  };
  const std::string random = random_content(1000, 1);
  // For example, "a\n\rb": the LF ends "a", the CR ends an empty line, and "b" is last. A final
  // line end adds no empty line, but an empty file still has one.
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
      {"NUL bytes stay in the line", "a\0b\nc"s, {"a\0b"s, "c"}},
      {"byte-order mark", "\xef\xbb\xbfid\r\n1", {"id", "1"}},
      {"byte-order mark alone", "\xef\xbb\xbf", {""}},
      {"byte-order mark and a line end", "\xef\xbb\xbf\n", {""}},
      {"half a byte-order mark stays in line 1", "\xef\xbbx\n", {"\xef\xbbx"}},
      {"random", random, reference::lines(random)},
  };
  // One folder serves all cases; each case overwrites data.csv.
  TemporaryFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FileScan scan = scan_of(folder.write("data.csv", c.content));
    expect_results_of_one_pass(scan, c.content);
    ASSERT_EQ(scan.status, FileReadStatus::ok);
    EXPECT_EQ(lines_read_back(scan), c.lines);
    // Read backwards, line by line, through a window of a few bytes.
    RecordReader reader(scan.records, 3);
    for (auto k = static_cast<std::int64_t>(c.lines.size()); k >= 1; --k) {
      // Record number k is at index k - 1 of c.lines.
      EXPECT_EQ(reader.record(RecordNumber{k}), c.lines[static_cast<std::size_t>(k - 1)]) << k;
    }
  }
}

// A large content of lines with every kind of line end, UTF-8 or GBK; or one
// line; or lines up to near the middle and one line from there.
enum class Filler { utf8_lines, gbk_lines, one_line, lines_then_one_line };

// Repeats whole sample lines until size is reached, then cuts the last one at size. The content
// may therefore end inside a sequence or between CR and LF.
std::string large_content(Filler filler, std::size_t size) {
  // "中文" and "é" in UTF-8; "中文" in GBK is D6 D0 CE C4.
  static constexpr std::string_view kUtf8Lines[] = {"1,\xe4\xb8\xad\xe6\x96\x87,x\r\n", "22,\xc3\xa9t\xc3\xa9\n",
                                                    "333,plain\r", "\r\n", "4444,\xf0\x9f\x98\x80\n"};
  static constexpr std::string_view kGbkLines[] = {"1,\xd6\xd0\xce\xc4,x\r\n", "22,\xd6\xd0\n", "333,plain\r", "\r\n"};
  std::string content;
  // The 32 spare bytes cover the last whole line appended past size before the cut.
  content.reserve(size + 32);
  std::mt19937 random(3);
  while (content.size() < size) {
    switch (filler) {
      case Filler::utf8_lines:
      case Filler::lines_then_one_line: content += kUtf8Lines[random() % std::size(kUtf8Lines)]; break;
      case Filler::gbk_lines: content += kGbkLines[random() % std::size(kGbkLines)]; break;
      case Filler::one_line: content.append(size, 'x'); break;
    }
  }
  content.resize(size);
  if (filler == Filler::lines_then_one_line) {
    // From 100 bytes before the middle to the end every byte is x, so the second half holds no
    // line end.
    std::fill(content.begin() + static_cast<std::ptrdiff_t>(size / 2 - 100), content.end(), 'x');
  }
  return content;
}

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
  // Bytes go in at size / 2 + at. In "CR LF split by the middle", at -2 puts x at size / 2 - 2, CR
  // at size / 2 - 1 and LF at size / 2.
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
  };
  TemporaryFolder folder;
  // 16777218 bytes, just past kTwoHalves, so the scan reads two halves; the middle is 8388609.
  const std::size_t size = kTwoHalves + 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string content = large_content(c.filler, size);
    // Each replace writes as many bytes as it removes, so the size stays the same and the middle
    // stays put. The first and last bytes are set after the middle ones.
    content.replace(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(size / 2) + c.at), c.bytes.size(), c.bytes);
    content.replace(0, c.first.size(), c.first);
    content.replace(content.size() - c.last.size(), c.last.size(), c.last);
    const std::thread::id caller = std::this_thread::get_id();
    int calls = 0;
    bool elsewhere = false;
    // The callback counts its calls and notes whether any came from a thread other than the
    // test's.
    const FileScan scan = scan_of(folder.write("large.csv", content), [&] {
      ++calls;
      elsewhere |= std::this_thread::get_id() != caller;
    });
    expect_results_of_one_pass(scan, content);
    // The window is kept alive while the file is read, on its own thread.
    EXPECT_GE(calls, 2);
    EXPECT_FALSE(elsewhere);
  }
}

TEST(FileScanTest, ReportsAFileCutShortWhileItIsRead) {
  TemporaryFolder folder;
  // 9 MiB lies below kTwoHalves and the second size lies above it, so both reading paths must
  // report changed.
  for (const std::size_t size : {std::size_t{9} << 20, kTwoHalves + 2}) {
    SCOPED_TRACE(size);
    const std::filesystem::path path = folder.write("shrinking.csv", large_content(Filler::utf8_lines, size));
    // Every call cuts the file to 1 MiB, well short of the size seen when it was opened.
    const FileScan scan = scan_of(path, [&path] { std::filesystem::resize_file(path, 1 << 20); });
    EXPECT_EQ(scan.status, FileReadStatus::changed);
  }
}

TEST(FileScanTest, AFileGrownWhileItIsReadIsReadAsItWasWhenOpened) {
  TemporaryFolder folder;
  const std::string content = large_content(Filler::utf8_lines, std::size_t{9} << 20);
  const std::filesystem::path path = folder.write("growing.csv", content);
  bool grown = false;
  const FileScan scan = scan_of(path, [&] {
    // Appends once, on the first call. The scan must still match content exactly, so it reads only
    // the bytes present when the file was opened.
    if (!grown) std::ofstream(path, std::ios::binary | std::ios::app) << "more,lines\r\nstill more\r\n";
    grown = true;
  });
  // Without a callback call the comparison below would not test growth at all.
  ASSERT_TRUE(grown);
  expect_results_of_one_pass(scan, content);
}

}  // namespace
}  // namespace tarnlow
