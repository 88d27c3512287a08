/*
 * Tests ByteBuffer's in-memory operations and its load_file reader, using bytes from seeded
 * generators so that every run sees the same content. The first tests cover removing from the
 * front with a per-slice callback, appending (including a view of the buffer's own bytes), the
 * capacity rule, failed growth, huge-page alignment and moves. LoadFileTest gives each file test a
 * fresh temporary directory, made in SetUp and removed in TearDown, where it writes the files that
 * load_file must read or refuse.
 */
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

// 2 << 20 is 2,097,152 bytes, the size the tests use both as the threshold for large blocks and as
// the alignment they check.
constexpr std::int64_t kHugePage = std::int64_t{2} << 20;

// A fixed seed gives the same bytes on every run; the tests pass different seeds so that their
// contents differ.
std::string random_bytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(byte(generator));
  return bytes;
}

// True when the buffer's first byte sits at an address that is a multiple of kHugePage.
bool starts_on_huge_page(const ByteBuffer& buffer) {
  return reinterpret_cast<std::uintptr_t>(buffer.data()) % static_cast<std::uintptr_t>(kHugePage) == 0;
}

TEST(ByteBufferTest, RemoveFrontMovesTheRestSliceBySlice) {
  // Larger than two slices, so that the moves overlap from one slice to the next.
  const std::string bytes = random_bytes((std::size_t{17} << 20) + 5, 8);
  ByteBuffer buffer(bytes);
  int slices = 0;
  // The callback runs once per slice moved, so the count shows that 17 MiB plus 5 bytes were moved
  // in at least two slices.
  buffer.remove_front(3, [&slices] { ++slices; });
  EXPECT_TRUE(buffer.view() == std::string_view(bytes).substr(3));
  EXPECT_GE(slices, 2);

  ByteBuffer short_buffer("ab");
  // Removing more bytes than the buffer holds leaves it empty; {} passes no callback.
  short_buffer.remove_front(3, {});
  EXPECT_EQ(short_buffer.length(), 0);
}

TEST(ByteBufferTest, AppendTakesAnyBytesAndViewsOfItsOwnContent) {
  ByteBuffer buffer("ab");
  ASSERT_EQ(buffer.append("c\0d"s), BufferStatus::ok);
  EXPECT_EQ(buffer.view(), "abc\0d"s);
  // The argument points into the buffer that append writes to, and the expected "abc\0dab" shows
  // it still reads the old "ab".
  ASSERT_EQ(buffer.append(buffer.view().substr(0, 2)), BufferStatus::ok);
  EXPECT_EQ(buffer.view(), "abc\0dab"s);
}

TEST(ByteBufferTest, GrowsByTheRuleAndNeverShrinks) {
  struct Case {
    std::int64_t request;
    std::int64_t expected_capacity;
  };
  // A request of 1 gets kFirstCapacity, 10240 is granted exactly, and 10241 or kHugePage + 1 get
  // kGrowthStep on top of the request.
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
    // Asking for half as much afterwards must leave the capacity where it was.
    ASSERT_EQ(buffer.reserve(c.request / 2), BufferStatus::ok);
    EXPECT_EQ(buffer.capacity(), c.expected_capacity);
  }

  ByteBuffer buffer("abc");
  const std::int64_t capacity = buffer.capacity();
  // clear drops the bytes but keeps the block, so the capacity stays the same.
  buffer.clear();
  EXPECT_EQ(buffer.length(), 0);
  EXPECT_EQ(buffer.capacity(), capacity);
}

TEST(ByteBufferTest, SaysSoWhenItCannotGrowAndKeepsItsContent) {
  // 1 << 60 bytes is more than any allocation can meet, so both calls must fail.
  constexpr std::int64_t kAbsurd = std::int64_t{1} << 60;
  ByteBuffer buffer("abc");
  const std::int64_t capacity = buffer.capacity();

  EXPECT_EQ(buffer.reserve(kAbsurd), BufferStatus::out_of_memory);
  EXPECT_EQ(buffer.resize(kAbsurd), BufferStatus::out_of_memory);
  EXPECT_EQ(buffer.view(), "abc");
  EXPECT_EQ(buffer.capacity(), capacity);

  // After the failed calls, the buffer still grows normally.
  EXPECT_EQ(buffer.append("d"), BufferStatus::ok);
  EXPECT_EQ(buffer.view(), "abcd");
}

TEST(ByteBufferTest, LargeBlocksKeepTheirContentAndHugePageAlignmentAsTheyGrow) {
  // first is 100 bytes short of kHugePage; with second appended, the total of 2 * kHugePage - 100
  // passes the threshold.
  const std::string first = random_bytes(static_cast<std::size_t>(kHugePage - 100), 1);
  const std::string second = random_bytes(static_cast<std::size_t>(kHugePage), 2);
  ByteBuffer buffer(first);
  ASSERT_EQ(buffer.append(second), BufferStatus::ok);  // crosses from heap memory to a mapping
  EXPECT_TRUE(starts_on_huge_page(buffer));
  // 5 * kHugePage is 10 MiB; the start must stay aligned after the block grows.
  ASSERT_EQ(buffer.reserve(5 * kHugePage), BufferStatus::ok);  // remaps the grown block
  EXPECT_TRUE(starts_on_huge_page(buffer));
  ASSERT_EQ(buffer.append(">"), BufferStatus::ok);
  EXPECT_EQ(buffer.view(), first + second + ">");
}

TEST(ByteBufferTest, MovingHandsOverTheBytes) {
  ByteBuffer source(random_bytes(static_cast<std::size_t>(kHugePage), 3));
  const std::string expected(source.view());
  ByteBuffer moved(std::move(source));
  EXPECT_EQ(moved.view(), expected);
  // The moved-from buffer must report no bytes, for construction and for assignment alike.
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
    // mkdtemp fills in the XXXXXX in place, which is why it needs the mutable pattern.data(); it
    // returns null on failure.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    // Errors are ignored so that cleanup never fails a test; the owner's rights are restored
    // before the tree is removed.
    std::filesystem::permissions(directory_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(directory_, ignored);
  }

  std::filesystem::path write_file(const std::string& name, std::string_view bytes) const {
    const std::filesystem::path path = directory_ / name;
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete when the path is returned.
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
    // Each buffer starts non-empty, so the length check proves that a refused load empties it.
    ByteBuffer buffer("left over from an earlier load");
    EXPECT_EQ(buffer.load_file(c.path), c.expected);
    EXPECT_EQ(buffer.length(), 0);
  }
}

TEST_F(LoadFileTest, ReportsAFileItMayNotRead) {
  // The root user passes file permission checks, so the refusal cannot be seen.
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
  // The sizes run from nothing, through the huge-page threshold plus 12345 bytes, to 17 MiB.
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
    // The callback gathers every slice, so comparing the gathered slices with the file checks
    // order and completeness.
    EXPECT_EQ(buffer.load_file(path, [&slices](std::string_view slice) { slices += slice; }), FileReadStatus::ok);
    EXPECT_TRUE(buffer.view() == c.bytes);
    // Every byte is handed to the caller once, in order, as it arrives.
    EXPECT_TRUE(slices == c.bytes);
  }
}

TEST_F(LoadFileTest, ReadsOnUntilTheEndWhenTheFileGrowsMeanwhile) {
  // 9 MiB at first; the first slice handed to the callback appends 3 MiB more, and the load must
  // return all 12 MiB.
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
  // The reported size is 0, so the load must read on to end of file rather than stop at the
  // reported size.
  ASSERT_EQ(buffer.load_file("/proc/self/status"), FileReadStatus::ok);
  EXPECT_NE(buffer.view().find("Name:"), std::string_view::npos);
}

}  // namespace
}  // namespace tarnlow
