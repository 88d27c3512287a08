#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tarnlow {

// A row to sort: its key and its number (from 0, in file order). Twelve bytes, so
// that the entries of ten million rows fit beside the document's line index in
// the memory a row may take. Entries sort by key, then by number: rows of equal
// keys keep file order.
struct SortEntry {
  std::uint32_t key_high;
  std::uint32_t key_low;
  std::uint32_t row;

  std::uint64_t key() const { return std::uint64_t{key_high} << 32 | key_low; }
  void set_key(std::uint64_t key) {
    key_high = static_cast<std::uint32_t>(key >> 32);
    key_low = static_cast<std::uint32_t>(key);
  }
  friend bool operator<(const SortEntry& a, const SortEntry& b) {
    if (a.key_high != b.key_high) return a.key_high < b.key_high;
    if (a.key_low != b.key_low) return a.key_low < b.key_low;
    return a.row < b.row;
  }
};
static_assert(sizeof(SortEntry) == 12);

// Sorts the entries on two threads: one partition around a sampled median, then
// each part on a thread of its own, by radix on the key's and the row's bytes
// until a part is small enough to compare; parts of up to 1.5 MB go through a
// copy of their own. Answers false when stopped, which it looks at between parts;
// the entries are then in no particular order.
bool sort_entries(SortEntry* entries, std::size_t count, const std::atomic<bool>& stop);

}  // namespace tarnlow
