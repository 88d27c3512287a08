/*
 * Checks ByteBuffer through its public calls. It covers appending bytes, including NUL bytes and a
 * slice of the buffer's own view, and the growth rule for capacity. It checks that a smaller
 * reserve or a clear gives no memory back, and that a failed growth leaves content and capacity as
 * they were. It also checks that content and huge-page alignment survive as a large block grows,
 * and that moves leave the source empty.
 */
#include "base/byte_buffer.h"

#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "shared/random_bytes.h"

namespace tarnlow {
namespace {

using namespace std::string_literals;
using tarnlow::testing::random_bytes;

// 2 << 20 is 2097152 bytes (2 MiB). The alignment checks below test the data address against it.
constexpr std::int64_t kHugePage = std::int64_t{2} << 20;
// A buffer that must grow takes 10240 bytes for a need of up to 10240 bytes, and
// otherwise the need and 10240 bytes more.
constexpr std::int64_t kSmallNeed = 10240;
constexpr std::int64_t kSpareRoom = 10240;

bool starts_on_huge_page(const ByteBuffer& buffer) {
  // True when the first byte's address is a multiple of 2097152, i.e. its low 21 bits are all
  // zero.
  return reinterpret_cast<std::uintptr_t>(buffer.data()) % static_cast<std::uintptr_t>(kHugePage) == 0;
}

TEST(ByteBufferTest, AppendTakesAnyBytesAndViewsOfItsOwnContent) {
  ByteBuffer buffer("ab");
  ASSERT_EQ(buffer.append("c\0d"s), BufferStatus::ok);
  EXPECT_EQ(buffer.view(), "abc\0d"s);
  // The appended view points into the very buffer being appended to. The result must still read
  // "ab" after the old five bytes, even if the append moves the storage.
  ASSERT_EQ(buffer.append(buffer.view().substr(0, 2)), BufferStatus::ok);
  EXPECT_EQ(buffer.view(), "abc\0dab"s);
}

TEST(ByteBufferTest, GrowsByTheRuleAndNeverShrinks) {
  struct Case {
    std::int64_t request;
    std::int64_t expected_capacity;
  };
  // Worked by the rule: a need of 1 or of 10240 gives 10240. A need of 10241 gives 10241 + 10240 =
  // 20481.
  const Case cases[] = {
      {1, kSmallNeed},
      {kSmallNeed, kSmallNeed},
      {kSmallNeed + 1, kSmallNeed + 1 + kSpareRoom},
      {kHugePage + 1, kHugePage + 1 + kSpareRoom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    ByteBuffer buffer;
    ASSERT_EQ(buffer.reserve(c.request), BufferStatus::ok);
    EXPECT_EQ(buffer.capacity(), c.expected_capacity);
    // Reserving half the request afterwards must leave capacity unchanged, since reserve never
    // shrinks.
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
  // 2^60 bytes, an amount no allocation can meet, so both reserve and resize must report
  // out_of_memory.
  constexpr std::int64_t kAbsurd = std::int64_t{1} << 60;
  ByteBuffer buffer("abc");
  const std::int64_t capacity = buffer.capacity();

  EXPECT_EQ(buffer.reserve(kAbsurd), BufferStatus::out_of_memory);
  EXPECT_EQ(buffer.resize(kAbsurd), BufferStatus::out_of_memory);
  EXPECT_EQ(buffer.view(), "abc");
  EXPECT_EQ(buffer.capacity(), capacity);

  // After the failures the buffer stays usable, and a small append still succeeds on the kept
  // content.
  EXPECT_EQ(buffer.append("d"), BufferStatus::ok);
  EXPECT_EQ(buffer.view(), "abcd");
}

TEST(ByteBufferTest, LargeBlocksKeepTheirContentAndHugePageAlignmentAsTheyGrow) {
  // kHugePage - 100 bytes and then kHugePage more take the length to 4194204 bytes. Distinct seeds
  // make the two halves differ, so a misplaced copy would show.
  const std::string first = random_bytes(static_cast<std::size_t>(kHugePage - 100), 1);
  const std::string second = random_bytes(static_cast<std::size_t>(kHugePage), 2);
  ByteBuffer buffer(first);
  ASSERT_EQ(buffer.append(second), BufferStatus::ok);  // crosses from heap memory to a mapping
  EXPECT_TRUE(starts_on_huge_page(buffer));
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
  // The moved-from buffer must read as empty, not keep a view of the handed-over bytes.
  EXPECT_EQ(source.length(), 0);

  ByteBuffer assigned("small");
  assigned = std::move(moved);
  EXPECT_EQ(assigned.view(), expected);
  EXPECT_EQ(moved.length(), 0);
}

}  // namespace
}  // namespace tarnlow
