/*
 * Checks the file layer beneath record reading, where each part builds on the one before.
 * DocumentFile opens a regular file and reads byte ranges as they were at open. DocumentRecords
 * pairs such a file with a RecordIndex of line starts, and RecordReader hands out lines by
 * RecordNumber through a read window. The RecordIndex tests push offsets with gaps on both sides
 * of 4 GiB across blocks of kBlockRecords and read every one back. HugeArray is checked for
 * growth, append, and out-of-memory failure that keeps its values.
 */
#include "base/document_file.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "base/huge_array.h"
#include "base/record_index.h"
#include "shared/line_cut_reference.h"
#include "shared/random_bytes.h"
#include "test_files.h"

namespace tarnlow {
namespace {

using namespace std::string_literals;
using tarnlow::testing::random_bytes;
using tarnlow::testing::TemporaryFolder;

// The whole file, read as it was when opened.
std::string read_whole(const DocumentFile& file, FileReadStatus& status) {
  // The string is sized by file.size() and filled from offset 0 in one call, so a file that
  // changed after opening shows up in the returned status, not in the length.
  std::string bytes(static_cast<std::size_t>(file.size()), '\0');
  status = file.read(0, bytes.size(), bytes.data());
  return bytes;
}

TEST(DocumentFileTest, RefusesWhatItCannotOpen) {
  TemporaryFolder folder;
  const std::filesystem::path fifo = folder.path() / "pipe";
  // A named pipe, readable and writable only by its owner, so that open meets a FIFO rather than a
  // regular file.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::filesystem::path plain = folder.write("plain.csv", "a,b\n");
  struct Case {
    const char* name;
    std::filesystem::path path;
    FileReadStatus expected;
  };
  // A path that runs through a regular file is expected to report not_found, the same as a missing
  // file.
  const Case cases[] = {
      {"missing file", folder.path() / "missing.csv", FileReadStatus::not_found},
      {"path through a file", plain / "inner.csv", FileReadStatus::not_found},
      {"folder", folder.path(), FileReadStatus::not_a_regular_file},
      // Opening a FIFO without a writer would wait forever unless done without blocking.
      {"FIFO", fifo, FileReadStatus::not_a_regular_file},
      {"device", "/dev/null", FileReadStatus::not_a_regular_file},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DocumentFile::Opened opened = DocumentFile::open(c.path);
    EXPECT_EQ(opened.status, c.expected);
    // A failed open hands back no file object.
    EXPECT_EQ(opened.file, nullptr);
  }
}

// The status of opening `path` as a user to whom permissions apply: root reads
// every file, so as root the open runs in a child process that has become the
// unprivileged user "nobody". Nothing when that cannot be arranged.
std::optional<FileReadStatus> open_status_without_privileges(const std::filesystem::path& path) {
  // Without root the permission bits already apply, so this process opens the file itself.
  if (geteuid() != 0) return DocumentFile::open(path).status;
  // The child's exit code carries the status enum's value, so 255 is kept apart to mean the child
  // could not become nobody; status values must stay below it.
  constexpr int kCannotDropPrivileges = 255;
  const pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    // Supplementary groups and the group are dropped before the user, because once the user is
    // nobody the process may no longer change its groups.
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(kCannotDropPrivileges);
    // _exit ends the child at once, without running exit handlers or flushing output buffers it
    // shares with the parent.
    _exit(static_cast<int>(DocumentFile::open(path).status));
  }
  int status = 0;
  // A failed wait, a child ended by a signal, or a child that could not drop privileges all give
  // nothing.
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == kCannotDropPrivileges) {
    return std::nullopt;
  }
  return static_cast<FileReadStatus>(WEXITSTATUS(status));
}

TEST(DocumentFileTest, ReportsAFileItMayNotRead) {
  TemporaryFolder folder;
  using std::filesystem::perms;
  // Others may list and enter the folder, which nobody needs in order to reach either file.
  std::filesystem::permissions(folder.path(), perms::owner_all | perms::others_read | perms::others_exec);
  const std::filesystem::path readable = folder.write("open.csv", "a,b\n");
  std::filesystem::permissions(readable, perms::owner_all | perms::others_read);
  const std::filesystem::path locked = folder.write("secret.csv", "a,b\n");
  // Only the owner may write and no one may read, so only a process without root's privileges is
  // refused.
  std::filesystem::permissions(locked, perms::owner_write);

  // The readable file is checked first, so that a folder nobody cannot reach is not mistaken for a
  // file nobody may not read.
  const std::optional<FileReadStatus> allowed = open_status_without_privileges(readable);
  if (!allowed) GTEST_SKIP() << "no unprivileged user can open files here";
  ASSERT_EQ(*allowed, FileReadStatus::ok) << "the unprivileged user cannot reach the test's folder";
  EXPECT_EQ(open_status_without_privileges(locked), FileReadStatus::permission_denied);
}

TEST(DocumentFileTest, ReadsEveryByteOfSmallAndLargeFiles) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The large cases are 2 MiB + 12345 bytes and 17 MiB of random bytes from fixed seeds.
  const Case cases[] = {
      {"empty file", ""},
      {"small file with NUL bytes", "id,\0name\r\n1,x"s},
      {"over the huge-page threshold", random_bytes((std::size_t{2} << 20) + 12345, 4)},
      {"several read slices", random_bytes(std::size_t{17} << 20, 5)},
  };
  TemporaryFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DocumentFile::Opened opened = DocumentFile::open(folder.write("data.csv", c.bytes));
    ASSERT_EQ(opened.status, FileReadStatus::ok);
    EXPECT_EQ(opened.file->size(), c.bytes.size());
    FileReadStatus status{};
    // Compared with == so that a failure does not print megabytes of random bytes.
    EXPECT_TRUE(read_whole(*opened.file, status) == c.bytes);
    EXPECT_EQ(status, FileReadStatus::ok);
    // Any stretch can be read on its own, the last byte included.
    if (c.bytes.size() > 2) {
      std::string tail(2, '\0');
      // The stretch that ends on the last byte: offset size - 2, length 2.
      EXPECT_EQ(opened.file->read(c.bytes.size() - 2, 2, tail.data()), FileReadStatus::ok);
      EXPECT_EQ(tail, c.bytes.substr(c.bytes.size() - 2));
    }
  }
}

TEST(DocumentFileTest, ReadsAFileWhoseSizeSaysNothing) {
  // Files under /proc report a size of 0 yet hold text.
  const DocumentFile::Opened opened = DocumentFile::open("/proc/version");
  ASSERT_EQ(opened.status, FileReadStatus::ok);
  FileReadStatus status{};
  const std::string text = read_whole(*opened.file, status);
  EXPECT_EQ(status, FileReadStatus::ok);
  EXPECT_TRUE(text.starts_with("Linux version")) << text;
}

TEST(DocumentFileTest, ReadsTheFileAsItWasWhenOpenedOrSaysItChanged) {
  struct Change {
    const char* name;
    void (*apply)(const std::filesystem::path&);
    FileReadStatus expected;
  };
  // A deleted file is still read through the handle opened before, and a grown file is read only
  // up to its size at open; a file cut below that size reports changed.
  const Change changes[] = {
      {"deleted", [](const std::filesystem::path& file) { std::filesystem::remove(file); }, FileReadStatus::ok},
      {"grown", [](const std::filesystem::path& file) { std::ofstream(file, std::ios::app) << "more\r\n"; },
       FileReadStatus::ok},
      {"cut short", [](const std::filesystem::path& file) { std::filesystem::resize_file(file, 5); },
       FileReadStatus::changed},
      {"truncated to nothing", [](const std::filesystem::path& file) { std::filesystem::resize_file(file, 0); },
       FileReadStatus::changed},
  };
  const std::string content = "id,name\r\n1,x\r\n2,y\r\n";
  TemporaryFolder folder;
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    const std::filesystem::path path = folder.write("data.csv", content);
    const DocumentFile::Opened opened = DocumentFile::open(path);
    ASSERT_EQ(opened.status, FileReadStatus::ok);
    change.apply(path);
    // The size stays what it was at open, whatever has happened to the file since.
    EXPECT_EQ(opened.file->size(), content.size());
    FileReadStatus status{};
    const std::string bytes = read_whole(*opened.file, status);
    EXPECT_EQ(status, change.expected);
    if (status == FileReadStatus::ok) {
      EXPECT_EQ(bytes, content);
    }
  }
}

// The records of a file without quotes, its lines, cut the plain way for a reader
// of them.
std::shared_ptr<const DocumentRecords> lines_of(const std::filesystem::path& path, std::string_view content) {
  // Records here are lines: reference::line_starts gives each line's first offset, and these are
  // pushed in order into a fresh index that the readers share.
  const DocumentFile::Opened opened = DocumentFile::open(path);
  EXPECT_EQ(opened.status, FileReadStatus::ok);
  auto starts = std::make_shared<RecordIndex>();
  for (const std::uint64_t start : reference::line_starts(content)) {
    EXPECT_EQ(starts->push_back(start), BufferStatus::ok);
  }
  return std::make_shared<DocumentRecords>(DocumentRecords{.file = opened.file, .starts = starts});
}

TEST(RecordReaderTest, ReadsEveryLineWithoutItsLineEndThroughAnyWindow) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> lines;
  };
  // 300 bytes, longer than the windows of 1, 4 and 64 bytes used below.
  const std::string long_line(300, 'L');
  // A CR LF pair ends one line, and a lone CR or LF each ends one, so "mixed" reads as a, empty,
  // b, empty, c, empty; a final line end adds no empty line, and empty content is one empty line.
  const Case cases[] = {
      {"CR LF", "a,b\r\nc\r\n", {"a,b", "c"}},
      {"LF", "a,b\nc\n", {"a,b", "c"}},
      {"CR", "a,b\rc\r", {"a,b", "c"}},
      {"mixed, empty lines between", "a\r\n\nb\r\rc\n\r\n", {"a", "", "b", "", "c", ""}},
      {"no line end last", "a\r\nb", {"a", "b"}},
      {"one empty line", "", {""}},
      {"lines longer than the window",
       "x\n" + long_line + "\r\n" + long_line + "\ny",
       {"x", long_line, long_line, "y"}},
  };
  TemporaryFolder folder;
  for (const Case& c : cases) {
    const std::shared_ptr<const DocumentRecords> lines = lines_of(folder.write(c.name, c.content), c.content);
    ASSERT_EQ(lines->count(), static_cast<std::int64_t>(c.lines.size())) << c.name;
    // Each case is read through windows from one byte up to the default, so lines cross window
    // edges.
    for (const std::size_t window : {std::size_t{1}, std::size_t{4}, std::size_t{64}, RecordReader::kDefaultWindow}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", window of " << window);
      RecordReader reader(lines, window);
      const auto count = static_cast<std::int64_t>(c.lines.size());
      // Forwards, backwards, and back again after jumping to the end.
      for (std::int64_t k = 1; k <= count; ++k) EXPECT_EQ(reader.record(RecordNumber{k}), c.lines[k - 1]) << k;
      for (std::int64_t k = count; k >= 1; --k) EXPECT_EQ(reader.record(RecordNumber{k}), c.lines[k - 1]) << k;
      EXPECT_EQ(reader.record(RecordNumber{1}), c.lines[0]);
      // Records are numbered from 1; number 0 and one past the last give empty text and leave the
      // status ok.
      EXPECT_EQ(reader.record(RecordNumber{0}), "");
      EXPECT_EQ(reader.record(RecordNumber{count + 1}), "");
      EXPECT_EQ(reader.status(), FileReadStatus::ok);
    }
  }
}

TEST(RecordReaderTest, ReadsManyLinesInRandomOrder) {
  std::mt19937 random(11);
  std::string content;
  // About 200,000 bytes of lines made of 0 to 89 repeated letters; each line ends in CR LF one
  // time in three, otherwise in LF or CR at even odds.
  while (content.size() < 200'000) {
    content.append(random() % 90, static_cast<char>('a' + random() % 26));
    content += random() % 3 == 0 ? "\r\n" : random() % 2 == 0 ? "\n" : "\r";
  }
  const std::vector<std::string> expected = reference::lines(content);
  TemporaryFolder folder;
  const std::shared_ptr<const DocumentRecords> lines = lines_of(folder.write("many.csv", content), content);
  ASSERT_EQ(lines->count(), static_cast<std::int64_t>(expected.size()));
  RecordReader reader(lines, 4096);
  // Line numbers are drawn uniformly from 1 to the count, so the reader jumps back and forth
  // across windows.
  std::uniform_int_distribution<std::int64_t> pick(1, lines->count());
  for (int round = 0; round < 5000; ++round) {
    const std::int64_t k = pick(random);
    ASSERT_EQ(reader.record(RecordNumber{k}), expected[static_cast<std::size_t>(k - 1)]) << k;
  }
}

TEST(RecordReaderTest, AReadAfterTheFileWasCutShortSaysSoAndGivesEmptyLines) {
  const std::string content = "id\r\n" + std::string(100, 'a') + "\r\n" + std::string(100, 'b') + "\r\n";
  struct Case {
    const char* name;
    std::size_t window;
    std::string first_line;  // what line 1 reads before line 3 is asked for
  };
  const Case cases[] = {
      // The window takes in the lost lines with the first.
      {"one window for all lines", RecordReader::kDefaultWindow, ""},
      {"a window per line", 8, "id"},
  };
  TemporaryFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = folder.write("data.csv", content);
    RecordReader reader(lines_of(path, content), c.window);
    std::filesystem::resize_file(path, 50);
    EXPECT_EQ(reader.record(RecordNumber{1}), c.first_line);
    EXPECT_EQ(reader.record(RecordNumber{3}), "");
    EXPECT_EQ(reader.status(), FileReadStatus::changed);
    // Once a read has failed, no line is given any more.
    EXPECT_EQ(reader.record(RecordNumber{1}), "");
    EXPECT_EQ(reader.record(RecordNumber{2}), "");
  }
}

std::vector<std::uint64_t> offsets_in(const RecordIndex& index) {
  std::vector<std::uint64_t> offsets;
  for (std::int64_t k = 0; k < index.size(); ++k) offsets.push_back(index[k]);
  return offsets;
}

RecordIndex index_of(const std::vector<std::uint64_t>& offsets) {
  RecordIndex index;
  for (const std::uint64_t offset : offsets) EXPECT_EQ(index.push_back(offset), BufferStatus::ok);
  return index;
}

constexpr std::uint64_t kFourGiB = std::uint64_t{1} << 32;

// Offsets across several blocks of lines, with gaps of every size: none, small,
// just under and over the 4 GiB that a distance within a block can hold.
std::vector<std::uint64_t> offsets_with_gaps(std::size_t count, unsigned seed) {
  std::mt19937_64 random(seed);
  // Four of the gaps sit around 2^32: two just below it, one at it and one three times it.
  const std::uint64_t gaps[] = {0, 1, 37, 4095, kFourGiB - 2, kFourGiB - 1, kFourGiB, 3 * kFourGiB};
  std::vector<std::uint64_t> offsets;
  std::uint64_t offset = random() % 1000;
  for (std::size_t k = 0; k < count; ++k) {
    offsets.push_back(offset);
    // The large gaps are rare, as lines of 4 GiB are.
    const std::size_t pick = random() % 400;
    offset += pick < std::size(gaps) ? gaps[pick] : random() % 200;
  }
  return offsets;
}

TEST(LineIndexTest, GivesBackEveryOffsetAcrossBlocksAndDistancesBeyondFourGiB) {
  struct Case {
    const char* name;
    std::vector<std::uint64_t> offsets;
  };
  // From one offset to the next the distances are 4 GiB - 2, then 1, then 1, then 4 × 4 GiB.
  std::vector<std::uint64_t> around_the_limit = {0, kFourGiB - 2, kFourGiB - 1, kFourGiB, 5 * kFourGiB};
  const Case cases[] = {
      {"empty", {}},
      {"distances around the limit within one block", around_the_limit},
      {"a block that starts beyond 4 GiB", {0, 1, 2, 10 * kFourGiB, 10 * kFourGiB + 1}},
      {"three blocks and a few lines", offsets_with_gaps(3 * RecordIndex::kBlockRecords + 5, 1)},
      {"exactly two blocks", offsets_with_gaps(2 * RecordIndex::kBlockRecords, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RecordIndex index = index_of(c.offsets);
    EXPECT_EQ(index.size(), static_cast<std::int64_t>(c.offsets.size()));
    EXPECT_EQ(offsets_in(index), c.offsets);
  }
}

TEST(LineIndexTest, PopBackTakesBackTheLastOffsetWhereverItLies) {
  struct Case {
    const char* name;
    std::size_t count;  // offsets before the last is taken back
    std::uint64_t last_gap;
  };
  const Case cases[] = {
      {"within a block", 10, 5},
      {"a distance set aside", 10, 5 * kFourGiB},
      {"first of a block", RecordIndex::kBlockRecords + 1, 5},
      {"the only offset", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // count - 1 offsets, then a last one the case's gap past them; with count 1 the only offset is
    // 0.
    std::vector<std::uint64_t> offsets = offsets_with_gaps(c.count - 1, 3);
    offsets.push_back((offsets.empty() ? 0 : offsets.back()) + c.last_gap);
    RecordIndex index = index_of(offsets);
    index.pop_back();
    offsets.pop_back();
    EXPECT_EQ(offsets_in(index), offsets);
    // What is pushed in its place is what is read back.
    const std::uint64_t replacement = (offsets.empty() ? 7 : offsets.back()) + 3;
    ASSERT_EQ(index.push_back(replacement), BufferStatus::ok);
    offsets.push_back(replacement);
    ASSERT_EQ(index.push_back(replacement + kFourGiB), BufferStatus::ok);
    offsets.push_back(replacement + kFourGiB);
    EXPECT_EQ(offsets_in(index), offsets);
  }
}

TEST(LineIndexTest, AppendPutsTheOtherIndexAfterThisOne) {
  struct Case {
    const char* name;
    std::size_t before;
    std::size_t after;
  };
  const Case cases[] = {
      {"both empty", 0, 0},
      {"to an empty index", 0, 5000},
      {"an empty index", 5000, 0},
      {"blocks that do not line up", 5000, 2 * RecordIndex::kBlockRecords + 3},
      {"whole blocks", RecordIndex::kBlockRecords, RecordIndex::kBlockRecords},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One seeded run is split at before, so the appended index carries on from the first with
    // ascending offsets.
    std::vector<std::uint64_t> offsets = offsets_with_gaps(c.before + c.after, 4);
    const std::vector<std::uint64_t> later(offsets.begin() + static_cast<std::ptrdiff_t>(c.before), offsets.end());
    RecordIndex index = index_of({offsets.begin(), offsets.begin() + static_cast<std::ptrdiff_t>(c.before)});
    ASSERT_EQ(index.append(index_of(later)), BufferStatus::ok);
    EXPECT_EQ(offsets_in(index), offsets);
  }
}

TEST(LineIndexTest, AppendBlocksCopiesAStretchOfWholeBlocksAndItsOffsetsSetAside) {
  constexpr std::int64_t kBlock = RecordIndex::kBlockRecords;
  struct Case {
    const char* name;
    std::int64_t from;
    std::int64_t to;
  };
  const Case cases[] = {
      {"nothing", kBlock, kBlock},
      {"the first block", 0, kBlock},
      {"blocks in the middle", kBlock, 3 * kBlock},
      {"up to a part of a block", 2 * kBlock, 3 * kBlock + 17},
  };
  // Gaps of 4 GiB and more in every block keep some offsets set aside.
  const std::vector<std::uint64_t> offsets = offsets_with_gaps(4 * kBlock, 5);
  const RecordIndex source = index_of(offsets);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The target already holds one whole block, so the copied blocks start on a block edge; each
    // case then expects the source's offsets [from, to) after it.
    const std::vector<std::uint64_t> before(offsets.begin(), offsets.begin() + kBlock);
    RecordIndex index = index_of(before);
    ASSERT_EQ(index.append_blocks(source, c.from, c.to), BufferStatus::ok);
    std::vector<std::uint64_t> expected = before;
    expected.insert(expected.end(), offsets.begin() + c.from, offsets.begin() + c.to);
    EXPECT_EQ(offsets_in(index), expected);
  }
}

TEST(LineIndexTest, SameFirstTellsWhereverTheFirstOffsetsDiffer) {
  const std::vector<std::uint64_t> offsets = offsets_with_gaps(2 * RecordIndex::kBlockRecords + 9, 6);
  const RecordIndex index = index_of(offsets);
  const auto count = static_cast<std::int64_t>(offsets.size());
  // same_first(other, n) compares the first n offsets: equal indexes agree on all of them, and any
  // index agrees with itself on none.
  EXPECT_TRUE(index.same_first(index_of(offsets), count));
  EXPECT_TRUE(index.same_first(index, 0));
  struct Case {
    const char* name;
    std::size_t at;
    std::uint64_t shift;
  };
  const Case cases[] = {
      {"the first offset", 0, 1},
      {"the first of a block", RecordIndex::kBlockRecords, 1},
      {"within a block", RecordIndex::kBlockRecords + 5, 1},
      {"the last offset", offsets.size() - 1, 1},
      {"an offset set aside instead of one within reach", offsets.size() - 1, 5 * kFourGiB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint64_t> other = offsets;
    // Every offset from at onward moves by the same shift, so the offsets stay ascending and only
    // the first at of them still agree.
    for (std::size_t k = c.at; k < other.size(); ++k) other[k] += c.shift;
    const RecordIndex changed = index_of(other);
    // The shift of 5 × 4 GiB on the last offset turns a short distance into one set aside, and
    // same_first must still see the difference in both directions.
    EXPECT_FALSE(index.same_first(changed, count));
    EXPECT_FALSE(changed.same_first(index, count));
    EXPECT_TRUE(index.same_first(changed, static_cast<std::int64_t>(c.at)));
  }
}

TEST(HugeArrayTest, GrowsAndAppendsKeepingEveryValue) {
  HugeArray<std::uint32_t> values;
  std::vector<std::uint32_t> expected;
  // Far past the size at which the bytes move to huge pages.
  for (std::uint32_t k = 0; k < 1'500'000; ++k) {
    // k * 2654435761u wraps modulo 2^32, so the values are spread over the whole uint32 range.
    ASSERT_EQ(values.push_back(k * 2654435761u), BufferStatus::ok);
    expected.push_back(k * 2654435761u);
  }
  HugeArray<std::uint32_t> more;
  for (std::uint32_t k = 0; k < 1000; ++k) ASSERT_EQ(more.push_back(k), BufferStatus::ok);
  ASSERT_EQ(values.append(more), BufferStatus::ok);
  expected.insert(expected.end(), more.begin(), more.end());
  // Appending an empty array leaves the values as they were.
  ASSERT_EQ(values.append(HugeArray<std::uint32_t>()), BufferStatus::ok);
  EXPECT_EQ(std::vector<std::uint32_t>(values.begin(), values.end()), expected);
  // The last value is the last one of more, 999, and pop_back drops it.
  EXPECT_EQ(values.back(), 999u);
  values.pop_back();
  EXPECT_EQ(values.size(), expected.size() - 1);

  HugeArray<std::uint32_t> empty;
  // Appending to an empty array gives a copy of the other array.
  ASSERT_EQ(empty.append(more), BufferStatus::ok);
  EXPECT_EQ(std::vector<std::uint32_t>(empty.begin(), empty.end()),
            std::vector<std::uint32_t>(more.begin(), more.end()));
}

TEST(HugeArrayTest, SaysSoWhenMemoryRunsOutAndKeepsItsValues) {
  constexpr std::size_t kLargest = std::numeric_limits<std::size_t>::max();
  // Counts whose bytes pass the address space, and counts whose byte size
  // overflows to something small or negative.
  const std::size_t counts[] = {std::size_t{1} << 58, std::size_t{1} << 60, std::size_t{1} << 61, kLargest / 8 + 1,
                                kLargest};
  for (const std::size_t count : counts) {
    SCOPED_TRACE(count);
    HugeArray<std::uint64_t> values;
    ASSERT_EQ(values.push_back(42), BufferStatus::ok);
    EXPECT_EQ(values.reserve(count), BufferStatus::out_of_memory);
    EXPECT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], 42u);
    RecordIndex index;
    // The index is asked for half as many records, a count that still fits an int64, and must fail
    // the same way.
    EXPECT_EQ(index.reserve(static_cast<std::int64_t>(count >> 1)), BufferStatus::out_of_memory);
  }
}

}  // namespace
}  // namespace tarnlow
