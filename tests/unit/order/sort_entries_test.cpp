#include "order/sort_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tarnlow::testing {
namespace {

// Keys of one kind for rows 0 to count - 1, from a fixed seed.
using Keys = std::vector<std::uint64_t>;

Keys spread_keys(std::size_t count, std::mt19937_64& random) {
  Keys keys(count);
  for (std::uint64_t& key : keys) key = random();
  return keys;
}

// Amounts as a sort keys them: a double's bits with the sign bit set, so that the
// first bytes are nearly all alike.
Keys amount_keys(std::size_t count, std::mt19937_64& random) {
  Keys keys(count);
  for (std::uint64_t& key : keys) {
    key = std::bit_cast<std::uint64_t>(static_cast<double>(random() % 10'000'000) / 100) | std::uint64_t{1} << 63;
  }
  return keys;
}

// A few values' ranks: long runs of equal keys that only the rows order.
Keys few_keys(std::size_t count, std::mt19937_64& random) {
  Keys keys(count);
  for (std::uint64_t& key : keys) key = random() % 6;
  return keys;
}

Keys equal_keys(std::size_t count, std::mt19937_64&) { return Keys(count, 0x5A5A'5A5A'5A5A'5A5AULL); }

TEST(SortEntries, OrdersByKeyThenRowAsAComparisonSortDoes) {
  struct Case {
    const char* name;
    Keys (*make)(std::size_t, std::mt19937_64&);
    std::size_t count;
  };
  // Up to 65,536 entries are sorted on one thread, more on two.
  const Case cases[] = {
      {"none", spread_keys, 0},
      {"a few, compared", spread_keys, 50},
      {"spread keys, one thread", spread_keys, 20'000},
      {"spread keys, two threads", spread_keys, 300'000},
      {"amounts, two threads", amount_keys, 300'000},
      {"few keys, two threads", few_keys, 300'000},
      {"all keys equal", equal_keys, 100'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937_64 random(11);
    const Keys keys = c.make(c.count, random);
    std::vector<SortEntry> entries(c.count);
    for (std::uint32_t row = 0; row < c.count; ++row) {
      entries[row].row = row;
      entries[row].set_key(keys[row]);
    }
    // Rows in no particular order, as a filter's result of a sorted file may be.
    std::shuffle(entries.begin(), entries.end(), random);
    std::vector<SortEntry> expected = entries;
    std::sort(expected.begin(), expected.end());
    const std::atomic<bool> stop{false};
    ASSERT_TRUE(sort_entries(entries.data(), entries.size(), stop));
    EXPECT_TRUE(
        std::equal(entries.begin(), entries.end(), expected.begin(), expected.end(),
                   [](const SortEntry& a, const SortEntry& b) { return a.key() == b.key() && a.row == b.row; }));
  }
}

TEST(SortEntries, AnswersFalseWhenStopped) {
  std::vector<SortEntry> entries(200'000);
  for (std::uint32_t row = 0; row < entries.size(); ++row) entries[row] = {row % 7, ~row, row};
  const std::atomic<bool> stop{true};
  EXPECT_FALSE(sort_entries(entries.data(), entries.size(), stop));
}

}  // namespace
}  // namespace tarnlow::testing
