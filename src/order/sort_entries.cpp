#include "order/sort_entries.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace tarnlow {
namespace {

// Below this many entries a part is sorted whole; it takes a few milliseconds.
constexpr std::size_t kSliceEntries = std::size_t{1} << 16;
constexpr std::size_t kPivotSamples = 1023;

// The median of entries sampled evenly from the range.
SortEntry sampled_median(const SortEntry* first, std::size_t count, std::size_t samples) {
  std::vector<SortEntry> sample;
  sample.reserve(samples);
  for (std::size_t i = 0; i < samples; ++i) sample.push_back(first[i * count / samples]);
  std::nth_element(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(samples / 2), sample.end());
  return sample[samples / 2];
}

// Quicksort down to slices that std::sort sorts whole, the smaller side first so
// that the stack stays shallow. A range that partitions badly too often is left to
// std::sort, which then guarantees n log n.
bool sort_part(SortEntry* first, SortEntry* last, const std::atomic<bool>& stop, std::atomic<std::int64_t>& sorted,
               int bad_splits_left) {
  while (static_cast<std::size_t>(last - first) > kSliceEntries) {
    if (stop) return false;
    const auto count = static_cast<std::size_t>(last - first);
    const SortEntry pivot = sampled_median(first, count, 9);
    SortEntry* middle = std::partition(first, last, [&](const SortEntry& e) { return e < pivot; });
    const auto smaller = static_cast<std::size_t>(std::min(middle - first, last - middle));
    if (smaller < count / 16 && --bad_splits_left < 0) break;
    if (middle - first < last - middle) {
      if (!sort_part(first, middle, stop, sorted, bad_splits_left)) return false;
      first = middle;
    } else {
      if (!sort_part(middle, last, stop, sorted, bad_splits_left)) return false;
      last = middle;
    }
  }
  if (stop) return false;
  std::sort(first, last);
  sorted += last - first;
  return true;
}

constexpr int kBadSplitsAllowed = 8;

}  // namespace

bool sort_entries(SortEntry* entries, std::size_t count, const std::atomic<bool>& stop,
                  std::atomic<std::int64_t>& sorted) {
  if (count <= kSliceEntries) return sort_part(entries, entries + count, stop, sorted, kBadSplitsAllowed);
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
  helper = std::thread([&] { helper_done = sort_part(split, end, stop, sorted, kBadSplitsAllowed); });
  const bool done = sort_part(entries, split, stop, sorted, kBadSplitsAllowed);
  helper.join();
  return done && helper_done;
}

}  // namespace tarnlow
