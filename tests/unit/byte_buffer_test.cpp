#include "base/byte_buffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tarnlow {
namespace {

using namespace std::string_literals;

constexpr std::int64_t kHugePage = std::int64_t{2} << 20;

std::string random_bytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(byte(generator));
  return bytes;
}

bool starts_on_huge_page(const ByteBuffer& buffer) {
  return reinterpret_cast<std::uintptr_t>(buffer.data()) % static_cast<std::uintptr_t>(kHugePage) == 0;
}

TEST(ByteBufferTest, CopyOutClipsAtTheEnd) {
  struct Case {
    const char* name;
    std::string content;
    BytePos start;
    std::int64_t count;
    std::string expected;
  };
  const Case cases[] = {
      {"more than there is", "abc", 1, 10, "abc"},
      {"start one past the end", "abc", 4, 1, ""},
      {"start far beyond", "abc", 99, -1, ""},
      {"start 0 reads from 1", "abc", 0, 2, "ab"},
      {"negative count means all", "abcdef", 3, -1, "cdef"},
      {"count 0", "abc", 2, 0, ""},
      {"NUL bytes are content", "a\0b\0"s, 2, 3, "\0b\0"s},
      {"empty content", "", 1, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ByteBuffer buffer(c.content);
    EXPECT_EQ(buffer.copy_out(c.start, c.count), c.expected);
    EXPECT_EQ(buffer.view(), c.content);
  }
}

TEST(ByteBufferTest, FindFromMatchesAtOrAfterTheStart) {
  struct Case {
    const char* name;
    std::string content;
    std::string pattern;
    BytePos start;
    BytePos expected;
  };
  const Case cases[] = {
      {"start 0 as start 1", "a\nb\n", "\n", 0, 2},
      {"start 1", "a\nb\n", "\n", 1, 2},
      {"start on the hit", "a\nb\n", "\n", 2, 2},
      {"start past the first hit", "a\nb\n", "\n", 3, 4},
      {"start one past the end", "a\nb\n", "\n", 5, kNotFound},
      {"empty pattern", "abc", "", 1, kNotFound},
      {"two-byte pattern", "a\rb\r\n", "\r\n", 1, 4},
      {"pattern cut by the end", "ab\r", "\r\n", 1, kNotFound},
      {"after a NUL byte", "a\0b"s, "b", 1, 3},
      {"empty content", "", "\n", 1, kNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ByteBuffer(c.content).find_from(c.pattern, c.start), c.expected);
  }
}

TEST(ByteBufferTest, ByteAtCountsFromOneAndReadsPositionZeroAsOne) {
  const ByteBuffer buffer("\nab\r");
  EXPECT_EQ(buffer.byte_at(0), '\n');
  EXPECT_EQ(buffer.byte_at(1), '\n');
  EXPECT_EQ(buffer.byte_at(2), 'a');
  EXPECT_EQ(buffer.byte_at(4), '\r');
  EXPECT_EQ(ByteBuffer("\xd6").byte_at(1), 0xD6);  // a byte above 7F reads as unsigned
}

TEST(ByteBufferTest, RemoveFrontMovesTheRestSliceBySlice) {
  // Larger than two slices, so that the moves overlap from one slice to the next.
  const std::string bytes = random_bytes((std::size_t{17} << 20) + 5, 8);
  ByteBuffer buffer(bytes);
  int slices = 0;
  buffer.remove_front(3, [&slices] { ++slices; });
  EXPECT_TRUE(buffer.view() == std::string_view(bytes).substr(3));
  EXPECT_GE(slices, 2);

  ByteBuffer short_buffer("ab");
  short_buffer.remove_front(3, {});
  EXPECT_EQ(short_buffer.length(), 0);
}

TEST(ByteBufferTest, EditsMoveTheTail) {
  struct Case {
    const char* name;
    std::string before;
    std::function<BufferStatus(ByteBuffer&)> edit;
    std::string after;
  };
  const Case cases[] = {
      {"insert CR before LF", "ab\ncd", [](ByteBuffer& b) { return b.insert_at(3, "\r"); }, "ab\r\ncd"},
      {"insert at position 0 puts in front", "bc", [](ByteBuffer& b) { return b.insert_at(0, "a"); }, "abc"},
      {"insert one past the end appends", "ab", [](ByteBuffer& b) { return b.insert_at(3, "cd"); }, "abcd"},
      {"insert beyond one past the end does nothing", "ab", [](ByteBuffer& b) { return b.insert_at(4, "x"); },
       "ab"},
      {"insert into empty", "", [](ByteBuffer& b) { return b.insert_at(1, "x"); }, "x"},
      {"insert nothing", "ab", [](ByteBuffer& b) { return b.insert_at(2, ""); }, "ab"},
      {"insert a view of itself", "abc", [](ByteBuffer& b) { return b.insert_at(2, b.view()); }, "aabcbc"},
      {"remove the inserted CR", "ab\r\ncd",
       [](ByteBuffer& b) {
         b.remove_range(3, 1);
         return BufferStatus::ok;
       },
       "ab\ncd"},
      {"remove past the end stops at the end", "abcdef",
       [](ByteBuffer& b) {
         b.remove_range(4, 100);
         return BufferStatus::ok;
       },
       "abc"},
      {"remove 0 bytes", "abc",
       [](ByteBuffer& b) {
         b.remove_range(2, 0);
         return BufferStatus::ok;
       },
       "abc"},
      {"remove from beyond the end", "abc",
       [](ByteBuffer& b) {
         b.remove_range(7, 2);
         return BufferStatus::ok;
       },
       "abc"},
      {"replace CR by LF in place", "ab\rcd", [](ByteBuffer& b) { return b.replace_range(3, 1, "\n"); }, "ab\ncd"},
      {"replace one by two", "ab\rcd", [](ByteBuffer& b) { return b.replace_range(3, 1, "\r\n"); }, "ab\r\ncd"},
      {"replace two by one", "ab\r\ncd", [](ByteBuffer& b) { return b.replace_range(3, 2, "\n"); }, "ab\ncd"},
      {"replace clipped at the end", "abc", [](ByteBuffer& b) { return b.replace_range(3, 9, "XY"); }, "abXY"},
      {"replace by a view of itself", "abcd",
       [](ByteBuffer& b) { return b.replace_range(1, 1, b.view().substr(1, 3)); }, "bcdbcd"},
      {"append", "ab", [](ByteBuffer& b) { return b.append("c\0d"s); }, "abc\0d"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteBuffer buffer(c.before);
    EXPECT_EQ(c.edit(buffer), BufferStatus::ok);
    EXPECT_EQ(buffer.view(), c.after);
  }
}

TEST(ByteBufferTest, ReplaceAllCountsNonOverlappingOccurrencesLeftToRight) {
  struct Case {
    const char* name;
    std::string content;
    std::string pattern;
    std::string replacement;
    std::int64_t expected_count;
    std::string expected_content;
  };
  const Case cases[] = {
      {"CR LF by itself counts the pairs", "a\r\n\r\nb", "\r\n", "\r\n", 2, "a\r\n\r\nb"},
      {"CR CR LF holds one pair", "\r\r\n", "\r\n", "\r\n", 1, "\r\r\n"},
      {"shorter replacement", "a\r\nb\r\n", "\r\n", "\n", 2, "a\nb\n"},
      {"longer replacement", "a\nb\n\n", "\n", "\r\n", 3, "a\r\nb\r\n\r\n"},
      {"empty replacement", "xaxbx", "x", "", 3, "ab"},
      {"overlapping candidates", "aaa", "aa", "b", 1, "ba"},
      {"the scan resumes after the replacement", "aaaa", "aa", "aaa", 2, "aaaaaa"},
      {"no occurrence", "abc", "\r\n", "\n", 0, "abc"},
      {"empty pattern", "abc", "", "x", 0, "abc"},
      {"empty content", "", "a", "b", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteBuffer buffer(c.content);
    EXPECT_EQ(buffer.replace_all(c.pattern, c.replacement), c.expected_count);
    EXPECT_EQ(buffer.view(), c.expected_content);
  }
}

TEST(ByteBufferTest, ReplaceAllAcceptsViewsOfItsOwnContent) {
  ByteBuffer buffer("ab-ab");
  const std::string_view content = buffer.view();
  EXPECT_EQ(buffer.replace_all(content.substr(0, 2), content.substr(2, 1)), 2);
  EXPECT_EQ(buffer.view(), "---");
}

TEST(ByteBufferTest, SplitDropsSeparatorsButKeepsEmptyInnerElements) {
  struct Case {
    const char* name;
    std::string content;
    std::string separator;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"separator at the end gives no empty last element", "a\n\nb\n", "\n", {"a", "", "b"}},
      {"empty content", "", "\n", {""}},
      {"empty separator", "a\nb", "", {"a\nb"}},
      {"no separator", "abc", "\n", {"abc"}},
      {"leading separator", "\na", "\n", {"", "a"}},
      {"only a separator", "\r\n", "\r\n", {""}},
      {"two-byte separator", "a\r\nb\r\nc", "\r\n", {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ByteBuffer buffer(c.content);
    EXPECT_EQ(buffer.split(c.separator), c.expected);
    EXPECT_EQ(buffer.view(), c.content);
  }
}

TEST(ByteBufferTest, GrowsByTheRuleAndNeverShrinks) {
  struct Case {
    std::int64_t request;
    std::int64_t expected_capacity;
  };
  const Case cases[] = {
      {1, ByteBuffer::kFirstCapacity},
      {10240, 10240},
      {10241, 10241 + ByteBuffer::kGrowthStep},
      {kHugePage + 1, kHugePage + 1 + ByteBuffer::kGrowthStep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    ByteBuffer buffer;
    ASSERT_EQ(buffer.reserve(c.request), BufferStatus::ok);
    EXPECT_EQ(buffer.capacity(), c.expected_capacity);
    ASSERT_EQ(buffer.reserve(c.request / 2), BufferStatus::ok);
    EXPECT_EQ(buffer.capacity(), c.expected_capacity);
  }

  ByteBuffer buffer("abc");
  const std::int64_t capacity = buffer.capacity();
  buffer.clear();
  EXPECT_EQ(buffer.length(), 0);
  EXPECT_EQ(buffer.capacity(), capacity);
}

TEST(ByteBufferTest, SaysSoWhenItCannotGrowAndKeepsItsContent) {
  constexpr std::int64_t kAbsurd = std::int64_t{1} << 60;
  ByteBuffer buffer("abc");
  const std::int64_t capacity = buffer.capacity();

  EXPECT_EQ(buffer.reserve(kAbsurd), BufferStatus::out_of_memory);
  EXPECT_EQ(buffer.resize(kAbsurd), BufferStatus::out_of_memory);
  EXPECT_EQ(buffer.view(), "abc");
  EXPECT_EQ(buffer.capacity(), capacity);

  EXPECT_EQ(buffer.append("d"), BufferStatus::ok);
  EXPECT_EQ(buffer.view(), "abcd");
}

TEST(ByteBufferTest, LargeBlocksKeepTheirContentAndHugePageAlignmentAsTheyGrow) {
  const std::string first = random_bytes(static_cast<std::size_t>(kHugePage - 100), 1);
  const std::string second = random_bytes(static_cast<std::size_t>(kHugePage), 2);
  ByteBuffer buffer(first);
  ASSERT_EQ(buffer.append(second), BufferStatus::ok);  // crosses from heap memory to a mapping
  EXPECT_TRUE(starts_on_huge_page(buffer));
  ASSERT_EQ(buffer.reserve(5 * kHugePage), BufferStatus::ok);  // remaps the grown block
  EXPECT_TRUE(starts_on_huge_page(buffer));
  ASSERT_EQ(buffer.insert_at(1, "<"), BufferStatus::ok);
  ASSERT_EQ(buffer.append(">"), BufferStatus::ok);
  EXPECT_EQ(buffer.view(), "<" + first + second + ">");
}

TEST(ByteBufferTest, MovingHandsOverTheBytes) {
  ByteBuffer source(random_bytes(static_cast<std::size_t>(kHugePage), 3));
  const std::string expected(source.view());
  ByteBuffer moved(std::move(source));
  EXPECT_EQ(moved.view(), expected);
  EXPECT_EQ(source.length(), 0);

  ByteBuffer assigned("small");
  assigned = std::move(moved);
  EXPECT_EQ(assigned.view(), expected);
  EXPECT_EQ(moved.length(), 0);
}

class LoadFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarnlow-buffer-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::permissions(directory_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(directory_, ignored);
  }

  std::filesystem::path write_file(const std::string& name, std::string_view bytes) const {
    const std::filesystem::path path = directory_ / name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  static void append_to_file(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::app);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  std::filesystem::path directory_;
};

TEST_F(LoadFileTest, RefusesWhatItCannotReadAndLeavesTheContentEmpty) {
  const std::filesystem::path fifo = directory_ / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::filesystem::path plain = write_file("plain.csv", "a,b\n");
  struct Case {
    const char* name;
    std::filesystem::path path;
    FileReadStatus expected;
  };
  const Case cases[] = {
      {"missing file", directory_ / "missing.csv", FileReadStatus::not_found},
      {"path through a file", plain / "inner.csv", FileReadStatus::not_found},
      {"folder", directory_, FileReadStatus::not_a_regular_file},
      // Opening a FIFO without a writer would wait forever unless done without blocking.
      {"FIFO", fifo, FileReadStatus::not_a_regular_file},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteBuffer buffer("left over from an earlier load");
    EXPECT_EQ(buffer.load_file(c.path), c.expected);
    EXPECT_EQ(buffer.length(), 0);
  }
}

TEST_F(LoadFileTest, ReportsAFileItMayNotRead) {
  if (geteuid() == 0) GTEST_SKIP() << "root may read any file";
  const std::filesystem::path path = write_file("secret.csv", "a,b\n");
  std::filesystem::permissions(path, std::filesystem::perms::none);
  ByteBuffer buffer("left over");
  EXPECT_EQ(buffer.load_file(path), FileReadStatus::permission_denied);
  EXPECT_EQ(buffer.length(), 0);
}

TEST_F(LoadFileTest, ReadsEveryByteOfSmallAndLargeFiles) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty file", ""},
      {"small file with NUL bytes", "id,\0name\r\n1,x"s},
      {"over the huge-page threshold", random_bytes(static_cast<std::size_t>(kHugePage + 12345), 4)},
      {"several read slices", random_bytes(std::size_t{17} << 20, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = write_file("data.csv", c.bytes);
    ByteBuffer buffer("left over");
    std::string slices;
    EXPECT_EQ(buffer.load_file(path, [&slices](std::string_view slice) { slices += slice; }), FileReadStatus::ok);
    EXPECT_TRUE(buffer.view() == c.bytes);
    // Every byte is handed to the caller once, in order, as it arrives.
    EXPECT_TRUE(slices == c.bytes);
  }
}

TEST_F(LoadFileTest, ReadsOnUntilTheEndWhenTheFileGrowsMeanwhile) {
  const std::string start = random_bytes(std::size_t{9} << 20, 6);
  const std::string growth = random_bytes(std::size_t{3} << 20, 7);
  const std::filesystem::path path = write_file("growing.csv", start);
  ByteBuffer buffer;
  bool grown = false;
  const auto grow_once = [&](std::string_view) {
    if (!grown) append_to_file(path, growth);
    grown = true;
  };
  ASSERT_EQ(buffer.load_file(path, grow_once), FileReadStatus::ok);
  EXPECT_TRUE(buffer.view() == start + growth);
}

TEST_F(LoadFileTest, ReadsAFileWhoseSizeSaysNothing) {
  // Files under /proc report a size of 0 yet hold text.
  ByteBuffer buffer;
  ASSERT_EQ(buffer.load_file("/proc/self/status"), FileReadStatus::ok);
  EXPECT_NE(buffer.find_from("Name:"), kNotFound);
}

}  // namespace
}  // namespace tarnlow
