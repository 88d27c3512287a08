#include "order/column_statistics.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/bill_number.h"
#include "base/decimal_sum.h"

namespace tarnlow {
namespace {

constexpr std::int64_t kRowsBetweenChecks = 64;
// Below this many rows a second thread costs more than it saves.
constexpr std::int64_t kRowsWorthAHelper = 50'000;
constexpr std::size_t kTopValues = 10;
// The first pass's share of the progress bar; the second reads until the most
// frequent values are met.
constexpr int kFirstPassPercent = 90;

std::uint64_t hash_of(std::string_view value) {
  const std::uint64_t hash = std::hash<std::string_view>()(value);
  return hash != 0 ? hash : 1;  // 0 marks a free slot
}

std::size_t characters_in(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(
      utf8.begin(), utf8.end(), [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }));
}

// The hashes of the distinct values and how often each occurred, in open
// addressing. Both threads count into it at once; a slot is claimed by setting
// its hash, so two threads that meet a new value at once count it in one slot.
class ValueCounts {
 public:
  // Room for `values` distinct values with a quarter more slots; the slots come
  // zeroed from the system, and only those used take memory.
  explicit ValueCounts(std::size_t values)
      : capacity_(values + values / 4 + 16),
        hashes_(static_cast<std::uint64_t*>(std::calloc(capacity_, sizeof(std::uint64_t)))),
        counts_(static_cast<std::uint32_t*>(std::calloc(capacity_, sizeof(std::uint32_t)))) {
    if (hashes_ == nullptr || counts_ == nullptr) throw std::bad_alloc();
  }

  // Counts one occurrence; true when it is the value's first.
  bool count(std::uint64_t hash) {
    for (std::size_t slot = slot_of(hash);; slot = next(slot)) {
      std::atomic_ref held(hashes_[slot]);
      std::uint64_t seen = held.load(std::memory_order_relaxed);
      const bool claimed = seen == 0 && held.compare_exchange_strong(seen, hash, std::memory_order_relaxed);
      if (claimed || seen == hash) {
        std::atomic_ref(counts_[slot]).fetch_add(1, std::memory_order_relaxed);
        return claimed;
      }
    }
  }

  // Asks for the value's slot ahead of counting it: the slots lie anywhere in a
  // table of many megabytes, and a batch of values asked for at once arrives in
  // about the time one would.
  void prefetch(std::uint64_t hash) const {
    const std::size_t slot = slot_of(hash);
    __builtin_prefetch(&hashes_[slot], 1);
    __builtin_prefetch(&counts_[slot], 1);
  }

  // How often the value occurred; 0 for none. Once the counting threads are joined.
  std::uint32_t occurrences(std::uint64_t hash) const {
    for (std::size_t slot = slot_of(hash);; slot = next(slot)) {
      if (hashes_[slot] == hash) return counts_[slot];
      if (hashes_[slot] == 0) return 0;
    }
  }

  // The largest counts, most first, as many as `most` or the distinct values.
  std::vector<std::uint32_t> largest_counts(std::size_t most) const {
    std::vector<std::uint32_t> largest;
    for (std::size_t slot = 0; slot < capacity_; ++slot) {
      if (hashes_[slot] == 0) continue;
      if (largest.size() < most) {
        largest.push_back(counts_[slot]);
        std::push_heap(largest.begin(), largest.end(), std::greater<>());
      } else if (counts_[slot] > largest.front()) {
        std::pop_heap(largest.begin(), largest.end(), std::greater<>());
        largest.back() = counts_[slot];
        std::push_heap(largest.begin(), largest.end(), std::greater<>());
      }
    }
    std::sort(largest.begin(), largest.end(), std::greater<>());
    return largest;
  }

 private:
  struct Free {
    void operator()(void* block) const { std::free(block); }
  };
  std::size_t slot_of(std::uint64_t hash) const {
    return static_cast<std::size_t>((static_cast<unsigned __int128>(hash) * capacity_) >> 64);
  }
  std::size_t next(std::size_t slot) const { return slot + 1 == capacity_ ? 0 : slot + 1; }

  std::size_t capacity_;
  std::unique_ptr<std::uint64_t[], Free> hashes_;
  std::unique_ptr<std::uint32_t[], Free> counts_;
};

// A value kept for its length, and where it first occurred.
struct LengthRecord {
  bool found = false;
  std::size_t characters = 0;
  std::int64_t row = 0;
  std::string text;
};

// What one thread found in its half.
struct Tally {
  static constexpr std::size_t kBatch = 16;
  std::int64_t empty = 0;
  std::int64_t distinct = 0;
  std::int64_t numbers = 0;
  DecimalSum sum;
  int decimals = 0;
  std::optional<BillNumber> minimum;
  std::optional<BillNumber> maximum;
  LengthRecord shortest;
  LengthRecord longest;

  // The hashes of values whose slots have been asked for, not yet counted.
  std::array<std::uint64_t, kBatch> pending{};
  std::size_t pending_count = 0;

  void take(std::string_view value, std::int64_t row, BillNumber& number, ValueCounts& counts) {
    if (is_blank_value(value)) {
      ++empty;
      return;
    }
    if (pending_count == kBatch) count_pending(counts);
    pending[pending_count] = hash_of(value);
    counts.prefetch(pending[pending_count++]);
    if (read_bill_number(value, number)) take_number(number);
    const std::size_t characters = characters_in(value);
    if (!shortest.found || characters < shortest.characters) shortest = {true, characters, row, std::string(value)};
    if (!longest.found || characters > longest.characters) longest = {true, characters, row, std::string(value)};
  }

  void count_pending(ValueCounts& counts) {
    for (std::size_t i = 0; i < pending_count; ++i) {
      if (counts.count(pending[i])) ++distinct;
    }
    pending_count = 0;
  }

  void take_number(const BillNumber& number) {
    ++numbers;
    sum.add(number);
    decimals = std::max(decimals, number.decimals);
    if (!minimum || compare_values(number, *minimum) < 0) minimum = number;
    if (!maximum || compare_values(number, *maximum) > 0) maximum = number;
  }

  // Adds the tally of the rows after this one's.
  void add(const Tally& later) {
    empty += later.empty;
    distinct += later.distinct;
    numbers += later.numbers;
    sum.add(later.sum);
    decimals = std::max(decimals, later.decimals);
    if (later.minimum && (!minimum || compare_values(*later.minimum, *minimum) < 0)) minimum = later.minimum;
    if (later.maximum && (!maximum || compare_values(*later.maximum, *maximum) > 0)) maximum = later.maximum;
    if (later.shortest.found && (!shortest.found || later.shortest.characters < shortest.characters)) {
      shortest = later.shortest;
    }
    if (later.longest.found && (!longest.found || later.longest.characters > longest.characters)) {
      longest = later.longest;
    }
  }
};

class StatisticsPass {
 public:
  StatisticsPass(const ColumnRows& rows, int column, const std::atomic<bool>& stop, std::atomic<int>& percent)
      : rows_(rows),
        column_(column),
        count_(rows.count()),
        stop_(stop),
        percent_(percent),
        counts_(static_cast<std::size_t>(count_)) {}

  StatisticsResult run() {
    std::array<Tally, 2> tallies;
    const std::int64_t middle = count_ / 2;
    const auto tally_half = [&](int half) {
      try {
        const bool first = half == 0;
        tally(first ? 0 : middle, first ? middle : count_, tallies[static_cast<std::size_t>(half)]);
      } catch (const std::bad_alloc&) {
        fail(StatisticsOutcome::out_of_memory, FileReadStatus::ok);
      }
    };
    if (count_ >= kRowsWorthAHelper) {
      std::thread helper(tally_half, 1);
      tally_half(0);
      helper.join();
    } else {
      tally_half(0);
      tally_half(1);
    }
    if (failed_ || stop_) return failure();
    tallies[0].add(tallies[1]);
    StatisticsResult result{StatisticsOutcome::done, FileReadStatus::ok, report_of(tallies[0])};
    if (!find_top_values(result.report)) return failure();
    return result;
  }

 private:
  void tally(std::int64_t first, std::int64_t last, Tally& tally) {
    ColumnReader reader(rows_, column_);
    BillNumber number;
    for (std::int64_t row = first; row < last; ++row) {
      if ((row - first) % kRowsBetweenChecks == 0) {
        if (stop_ || failed_) return;
        done_ += kRowsBetweenChecks;
        percent_ =
            static_cast<int>(std::min(done_.load(), count_) * kFirstPassPercent / std::max<std::int64_t>(count_, 1));
      }
      const std::string_view value = reader.value(row);
      if (reader.status() != FileReadStatus::ok) {
        fail(StatisticsOutcome::unreadable, reader.status());
        return;
      }
      tally.take(value, row, number, counts_);
    }
    tally.count_pending(counts_);
  }

  ColumnStatisticsReport report_of(const Tally& tally) const {
    ColumnStatisticsReport report;
    report.rows = count_;
    report.empty = tally.empty;
    report.distinct = tally.distinct;
    report.numbers = tally.numbers;
    if (tally.numbers > 0) {
      report.sum = tally.sum.overflowed() ? kSumOverflowText : tally.sum.text();
      report.mean = tally.sum.mean_text(tally.numbers).value_or(kSumOverflowText);
      report.minimum = plain_text(*tally.minimum, tally.decimals);
      report.maximum = plain_text(*tally.maximum, tally.decimals);
    }
    report.shortest = tally.shortest.text;
    report.longest = tally.longest.text;
    return report;
  }

  // The ten most frequent values: their counts from the table, their texts from
  // the rows, read from the first until every one of them is met. Of values as
  // frequent as the least frequent of the ten, the first met are taken.
  bool find_top_values(ColumnStatisticsReport& report) {
    const std::vector<std::uint32_t> largest = counts_.largest_counts(kTopValues);
    if (largest.empty()) return true;
    const std::uint32_t least = largest.back();
    const auto wanted_at_least = static_cast<std::size_t>(std::count(largest.begin(), largest.end(), least));
    struct Found {
      std::uint64_t hash;
      std::uint32_t count;
      std::string text;
    };
    std::vector<Found> found;
    std::size_t found_at_least = 0;
    ColumnReader reader(rows_, column_);
    for (std::int64_t row = 0; row < count_ && found.size() < largest.size(); ++row) {
      if (row % kRowsBetweenChecks == 0) {
        if (stop_) return false;
        percent_ = kFirstPassPercent + static_cast<int>(row * (100 - kFirstPassPercent) / count_);
      }
      const std::string_view value = reader.value(row);
      if (reader.status() != FileReadStatus::ok) {
        fail(StatisticsOutcome::unreadable, reader.status());
        return false;
      }
      if (is_blank_value(value)) continue;
      const std::uint64_t hash = hash_of(value);
      const std::uint32_t count = counts_.occurrences(hash);
      if (count < least || (count == least && found_at_least == wanted_at_least)) continue;
      if (std::any_of(found.begin(), found.end(), [&](const Found& f) { return f.hash == hash; })) continue;
      found.push_back({hash, count, std::string(value)});
      if (count == least) ++found_at_least;
    }
    // Most frequent first; as frequent, in the order met.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.count > b.count; });
    for (Found& f : found) report.top.emplace_back(std::move(f.text), f.count);
    return true;
  }

  void fail(StatisticsOutcome outcome, FileReadStatus status) {
    std::lock_guard lock(failure_mutex_);
    if (!failed_) {
      failure_ = outcome;
      read_status_ = status;
    }
    failed_ = true;
  }

  // Stopped, unless something failed first.
  StatisticsResult failure() {
    std::lock_guard lock(failure_mutex_);
    return {failed_ ? failure_ : StatisticsOutcome::stopped, read_status_, {}};
  }

  const ColumnRows& rows_;
  const int column_;
  const std::int64_t count_;
  const std::atomic<bool>& stop_;
  std::atomic<int>& percent_;
  ValueCounts counts_;
  std::atomic<std::int64_t> done_{0};

  std::atomic<bool> failed_{false};
  std::mutex failure_mutex_;
  StatisticsOutcome failure_ = StatisticsOutcome::stopped;  // under failure_mutex_
  FileReadStatus read_status_ = FileReadStatus::ok;         // under failure_mutex_
};

}  // namespace

StatisticsResult column_statistics(const ColumnRows& rows, int column, const std::atomic<bool>& stop,
                                   std::atomic<int>& percent) {
  try {
    StatisticsPass pass(rows, column, stop, percent);
    return pass.run();
  } catch (const std::bad_alloc&) {
    return {StatisticsOutcome::out_of_memory, {}, {}};
  }
}

}  // namespace tarnlow
