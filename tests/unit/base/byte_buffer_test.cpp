/*
 * Checks ByteBuffer's growth, failure and moves by writing known bytes through data() and reading
 * them back. Each test builds a buffer with holding(), which reserves exactly the needed size with
 * nothing to keep. It then calls reserve(capacity, kept), where kept is the count of leading bytes
 * the test expects to find unchanged afterwards.
 */
#include "base/byte_buffer.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "shared/random_bytes.h"

namespace tarnlow {
namespace {

using tarnlow::testing::random_bytes;

// 2 << 20 is 2 MiB, the huge-page size that the alignment checks use.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

bool starts_on_huge_page(const ByteBuffer& buffer) {
  return reinterpret_cast<std::uintptr_t>(buffer.data()) % kHugePage == 0;
}

// A buffer of `bytes`, with room for them and nothing more.
ByteBuffer holding(const std::string& bytes) {
  ByteBuffer buffer;
  // The buffer is new, so there is nothing to keep; the capacity check further down relies on this
  // giving exactly bytes.size(), e.g. 3 for "abc".
  EXPECT_EQ(buffer.reserve(bytes.size(), 0), BufferStatus::ok);
  std::memcpy(buffer.data(), bytes.data(), bytes.size());
  return buffer;
}

std::string_view first_bytes(const ByteBuffer& buffer, std::size_t count) { return {buffer.data(), count}; }

TEST(ByteBufferTest, LargeBlocksKeepTheBytesInUseAndHugePageAlignmentAsTheyGrow) {
  const std::string bytes = random_bytes(kHugePage - 100, 1);
  ByteBuffer buffer = holding(bytes);
  ASSERT_EQ(buffer.reserve(2 * kHugePage, bytes.size()), BufferStatus::ok);  // from heap memory to a mapping
  EXPECT_TRUE(starts_on_huge_page(buffer));
  EXPECT_EQ(first_bytes(buffer, bytes.size()), bytes);
  ASSERT_EQ(buffer.reserve(5 * kHugePage, bytes.size()), BufferStatus::ok);  // remaps the grown mapping
  EXPECT_TRUE(starts_on_huge_page(buffer));
  EXPECT_EQ(first_bytes(buffer, bytes.size()), bytes);
  EXPECT_EQ(buffer.capacity(), 5 * kHugePage);
  // Asking for less than the current capacity leaves the capacity at 5 huge pages.
  ASSERT_EQ(buffer.reserve(kHugePage, bytes.size()), BufferStatus::ok);
  EXPECT_EQ(buffer.capacity(), 5 * kHugePage);
}

TEST(ByteBufferTest, SaysSoWhenItCannotGrowAndKeepsItsBytes) {
  ByteBuffer buffer = holding("abc");
  // 1 << 60 bytes cannot be had, and the failed reserve must leave the capacity at 3 with the
  // bytes in place.
  EXPECT_EQ(buffer.reserve(std::size_t{1} << 60, 3), BufferStatus::out_of_memory);
  EXPECT_EQ(buffer.capacity(), 3u);
  EXPECT_EQ(first_bytes(buffer, 3), "abc");
}

TEST(ByteBufferTest, MovingHandsOverTheBytes) {
  const std::string bytes = random_bytes(kHugePage, 3);
  ByteBuffer source = holding(bytes);
  ByteBuffer moved(std::move(source));
  EXPECT_EQ(first_bytes(moved, bytes.size()), bytes);
  EXPECT_EQ(source.capacity(), 0u);

  ByteBuffer assigned = holding("small");
  assigned = std::move(moved);
  EXPECT_EQ(first_bytes(assigned, bytes.size()), bytes);
  EXPECT_EQ(moved.capacity(), 0u);
}

}  // namespace
}  // namespace tarnlow
