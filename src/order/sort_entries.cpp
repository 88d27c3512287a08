#include "order/sort_entries.h"

#include <algorithm>
#include <array>
#include <span>
#include <thread>
#include <vector>

#include "order/parts_in_place.h"

namespace tarnlow {
namespace {

// A part this small or smaller is sorted by comparison.
constexpr std::size_t kComparedEntries = 64;
// A part this large looks at `stop` before it is sorted; a smaller one takes a
// few milliseconds at most.
constexpr std::size_t kCheckedEntries = std::size_t{1} << 16;
constexpr std::size_t kPivotSamples = 1023;
// A part this small or smaller is moved into its parts through a copy, which
// reads it in order rather than chasing each entry's place; larger ones are moved
// in place, so that a sort needs no memory as large as its entries.
constexpr std::size_t kCopiedEntries = std::size_t{1} << 17;
// An entry sorts by twelve bytes: its key's eight, then its row's four.
constexpr int kSortBytes = 12;

unsigned byte_of(const SortEntry& entry, int byte) {
  if (byte < 4) return entry.key_high >> (24 - 8 * byte) & 0xFF;
  if (byte < 8) return entry.key_low >> (56 - 8 * byte) & 0xFF;
  return entry.row >> (88 - 8 * byte) & 0xFF;
}

// The median of entries sampled evenly from the range.
SortEntry sampled_median(const SortEntry* first, std::size_t count, std::size_t samples) {
  std::vector<SortEntry> sample;
  sample.reserve(samples);
  for (std::size_t i = 0; i < samples; ++i) sample.push_back(first[i * count / samples]);
  std::nth_element(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(samples / 2), sample.end());
  return sample[samples / 2];
}

// Sorts the entries, which agree in their bytes before `byte`, by the bytes from
// `byte` on: they are put in 256 parts by that byte, and each part is sorted by
// the bytes after it, until a part is small enough to compare. `copy` is the
// thread's room for a small part's copy, reserved for the largest.
bool sort_part(SortEntry* first, SortEntry* last, int byte, const std::atomic<bool>& stop,
               std::vector<SortEntry>& copy) {
  const auto count = static_cast<std::size_t>(last - first);
  if (count >= kCheckedEntries && stop) return false;
  if (count <= kComparedEntries || byte == kSortBytes) {
    std::sort(first, last);
    return true;
  }
  std::array<std::size_t, 257> starts{};
  for (const SortEntry* entry = first; entry != last; ++entry) ++starts[byte_of(*entry, byte) + 1];
  // Bytes all alike need no moving.
  if (std::find(starts.begin(), starts.end(), count) != starts.end()) {
    return sort_part(first, last, byte + 1, stop, copy);
  }
  for (std::size_t part = 0; part < 256; ++part) starts[part + 1] += starts[part];
  std::array<std::size_t, 256> next{};
  std::copy(starts.begin(), starts.end() - 1, next.begin());
  if (count <= kCopiedEntries) {
    copy.assign(first, last);
    for (const SortEntry& entry : copy) first[next[byte_of(entry, byte)]++] = entry;
  } else {
    move_into_parts(first, std::span<const std::size_t>(starts), std::span(next),
                    [byte](const SortEntry& entry) { return std::size_t{byte_of(entry, byte)}; });
  }
  for (std::size_t part = 0; part < 256; ++part) {
    if (!sort_part(first + starts[part], first + starts[part + 1], byte + 1, stop, copy)) return false;
  }
  return true;
}

}  // namespace

bool sort_entries(SortEntry* entries, std::size_t count, const std::atomic<bool>& stop) {
  // Each thread's room for copies is taken before the threads start, so that
  // running out of memory is this call's bad_alloc rather than a helper's.
  std::array<std::vector<SortEntry>, 2> copies;
  for (std::vector<SortEntry>& copy : copies) copy.reserve(std::min(count, kCopiedEntries));
  if (count <= kCheckedEntries) return sort_part(entries, entries + count, 0, stop, copies[0]);
  // Each thread partitions its half around the same pivot; the two middle blocks
  // then change places, and each thread sorts one side.
  const SortEntry pivot = sampled_median(entries, count, kPivotSamples);
  const auto below = [&](const SortEntry& e) { return e < pivot; };
  SortEntry* const half = entries + count / 2;
  SortEntry* const end = entries + count;
  SortEntry* second_split = nullptr;
  std::thread helper([&] { second_split = std::partition(half, end, below); });
  SortEntry* const first_split = std::partition(entries, half, below);
  helper.join();
  SortEntry* const split = std::rotate(first_split, half, second_split);

  bool helper_done = false;
  helper = std::thread([&] { helper_done = sort_part(split, end, 0, stop, copies[1]); });
  const bool done = sort_part(entries, split, 0, stop, copies[0]);
  helper.join();
  return done && helper_done;
}

}  // namespace tarnlow
