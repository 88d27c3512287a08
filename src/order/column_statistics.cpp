#include "order/column_statistics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "base/bill_number.h"
#include "base/decimal_sum.h"
#include "base/huge_pages.h"
#include "order/first_failure.h"

namespace tarnlow {
namespace {

constexpr std::int64_t kRowsBetweenChecks = 64;
// Below this many rows a second thread costs more than it saves.
constexpr std::int64_t kRowsWorthAHelper = 50'000;
constexpr std::size_t kTopValues = 10;
// The reading's share of the progress bar; counting the values takes the rest.
constexpr int kReadingPercent = 90;
// About as many distinct values as a part of the hashes may hold for its table
// of counts to stay in the processor's cache.
constexpr std::size_t kValuesAPart = std::size_t{1} << 15;
constexpr int kMostPartBits = 10;

std::uint64_t hash_of(std::string_view value) {
  const std::uint64_t hash = std::hash<std::string_view>()(value);
  return hash != 0 ? hash : 1;  // 0 marks a free slot
}

std::size_t characters_in(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(
      utf8.begin(), utf8.end(), [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }));
}

// A non-empty value's hash and its row, in twelve bytes: each thread keeps one
// for each row of its half, in memory of their own (huge pages, given back when
// the statistics are done).
struct HashedRow {
  std::uint32_t hash_high;
  std::uint32_t hash_low;
  std::uint32_t row;

  std::uint64_t hash() const { return std::uint64_t{hash_high} << 32 | hash_low; }
};

// The hashed rows of one thread's half, put into 2^bits parts by the top bits
// of their hashes as they come, so that no pass moves them afterwards. Each part
// is a list of chunks carved in turn from one block in memory of its own (huge
// pages, given back when the statistics are done); every chunk but a part's last
// is full, so the block needs room for one chunk a part beyond the rows.
class PartedRows {
 public:
  PartedRows(std::size_t rows, int bits)
      : shift_(64 - bits), chunks_(std::size_t{1} << bits), cursors_(std::size_t{1} << bits) {
    const std::size_t capacity = rows + chunks_.size() * kChunkRows;
    bytes_ = huge_page_length(std::max<std::size_t>(capacity, 1) * sizeof(HashedRow));
    block_ = reinterpret_cast<HashedRow*>(map_huge_pages(bytes_));
    if (block_ == nullptr) throw std::bad_alloc();
  }
  ~PartedRows() { unmap_huge_pages(block_, bytes_); }
  PartedRows(const PartedRows&) = delete;
  PartedRows& operator=(const PartedRows&) = delete;

  // NOTE: Never more rows than the constructor was told of.
  void add(const HashedRow& row) {
    const auto part = static_cast<std::size_t>(row.hash() >> shift_);
    Cursor& cursor = cursors_[part];
    if (cursor.next == cursor.limit) {
      chunks_[part].push_back(static_cast<std::uint32_t>(carved_));
      cursor.next = block_ + carved_ * kChunkRows;
      cursor.limit = cursor.next + kChunkRows;
      ++carved_;
    }
    *cursor.next++ = row;
  }

  // Calls `take` with each row of a part, in the order they came.
  template <typename Take>
  void for_each_in(std::size_t part, Take take) const {
    for (const std::uint32_t chunk : chunks_[part]) {
      const HashedRow* const first = block_ + std::size_t{chunk} * kChunkRows;
      const HashedRow* const last = chunk == chunks_[part].back() ? cursors_[part].next : first + kChunkRows;
      for (const HashedRow* row = first; row != last; ++row) take(*row);
    }
  }

 private:
  static constexpr std::size_t kChunkRows = 256;

  int shift_;
  std::size_t bytes_ = 0;
  HashedRow* block_ = nullptr;
  std::size_t carved_ = 0;
  // Each part's chunks, in order, and where the next row of its last one goes.
  struct Cursor {
    HashedRow* next = nullptr;
    HashedRow* limit = nullptr;
  };
  std::vector<std::vector<std::uint32_t>> chunks_;
  std::vector<Cursor> cursors_;
};

// A distinct value: how often it occurred and its first row.
struct Occurrences {
  std::uint64_t hash = 0;  // 0: a free slot
  std::uint32_t count = 0;
  std::uint32_t first_row = 0;
};

// More often first; as often, the first met first.
bool more_frequent(const Occurrences& a, const Occurrences& b) {
  return a.count != b.count ? a.count > b.count : a.first_row < b.first_row;
}

// The distinct values of one part of the hashes, in open addressing that grows
// with them; one for each thread, used for part after part.
class PartCounts {
 public:
  // Counts one occurrence; true when it is the value's first.
  bool count(std::uint64_t hash, std::uint32_t row) {
    if (4 * (used_ + 1) > 3 * slots_.size()) grow();
    Occurrences& slot = slot_for(slots_, hash);
    if (slot.hash == hash) {
      ++slot.count;
      slot.first_row = std::min(slot.first_row, row);
      return false;
    }
    slot = {hash, 1, row};
    ++used_;
    return true;
  }
  std::span<const Occurrences> slots() const { return slots_; }
  void clear() {
    std::fill(slots_.begin(), slots_.end(), Occurrences{});
    used_ = 0;
  }

 private:
  static Occurrences& slot_for(std::vector<Occurrences>& slots, std::uint64_t hash) {
    // The part took the hash's top bits: the slot comes from its low ones.
    const std::size_t mask = slots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      if (slots[slot].hash == hash || slots[slot].hash == 0) return slots[slot];
    }
  }
  void grow() {
    std::vector<Occurrences> larger(std::max<std::size_t>(1024, 2 * slots_.size()));
    for (const Occurrences& held : slots_) {
      if (held.hash != 0) slot_for(larger, held.hash) = held;
    }
    slots_ = std::move(larger);
  }

  std::vector<Occurrences> slots_;
  std::size_t used_ = 0;
};

// The most frequent values met so far, as many as kTopValues.
class TopValues {
 public:
  void offer(const Occurrences& value) {
    if (values_.size() == kTopValues && !more_frequent(value, values_.front())) return;
    if (values_.size() == kTopValues) {
      std::pop_heap(values_.begin(), values_.end(), more_frequent);
      values_.pop_back();
    }
    values_.push_back(value);
    std::push_heap(values_.begin(), values_.end(), more_frequent);
  }
  // Most frequent first.
  std::vector<Occurrences> ranked() const {
    std::vector<Occurrences> ranked = values_;
    std::sort(ranked.begin(), ranked.end(), more_frequent);
    return ranked;
  }

 private:
  // A heap whose front is the least frequent kept.
  std::vector<Occurrences> values_;
};

// A value kept for its length.
struct LengthRecord {
  bool found = false;
  std::size_t characters = 0;
  std::string text;
};

// What one thread found in its half.
struct Tally {
  Tally(std::size_t rows, int part_bits) : hashed(rows, part_bits) {}

  std::int64_t empty = 0;
  std::int64_t numbers = 0;
  DecimalSum sum;
  int decimals = 0;
  std::optional<BillNumber> minimum;
  std::optional<BillNumber> maximum;
  LengthRecord shortest;
  LengthRecord longest;
  PartedRows hashed;

  void take(std::string_view value, std::int64_t row, BillNumber& number) {
    if (is_blank_value(value)) {
      ++empty;
      return;
    }
    const std::uint64_t hash = hash_of(value);
    hashed.add(
        {static_cast<std::uint32_t>(hash >> 32), static_cast<std::uint32_t>(hash), static_cast<std::uint32_t>(row)});
    if (read_bill_number(value, number)) take_number(number);
    const std::size_t characters = characters_in(value);
    if (!shortest.found || characters < shortest.characters) shortest = {true, characters, std::string(value)};
    if (!longest.found || characters > longest.characters) longest = {true, characters, std::string(value)};
  }

  void take_number(const BillNumber& number) {
    ++numbers;
    sum.add(number);
    decimals = std::max(decimals, number.decimals);
    if (!minimum || compare_values(number, *minimum) < 0) minimum = number;
    if (!maximum || compare_values(number, *maximum) > 0) maximum = number;
  }

  // Adds the figures of the rows after this one's.
  void add(const Tally& later) {
    empty += later.empty;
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

// What one thread counted in its parts of the hashes.
struct PartTotals {
  std::int64_t distinct = 0;
  TopValues top;
};

class StatisticsPass {
 public:
  StatisticsPass(const ColumnRows& rows, int column, const std::atomic<bool>& stop, std::atomic<int>& percent)
      : rows_(rows), column_(column), count_(rows.count()), stop_(stop), percent_(percent) {}

  StatisticsResult run() {
    if (count_ > std::numeric_limits<std::uint32_t>::max()) return {StatisticsOutcome::out_of_memory, {}, {}};
    const std::int64_t middle = count_ / 2;
    // The values are counted part by part of their hashes, each thread its half
    // of the parts, from the rows of both halves in file order.
    const int bits = part_bits();
    std::array<Tally, 2> tallies{Tally(static_cast<std::size_t>(middle), bits),
                                 Tally(static_cast<std::size_t>(count_ - middle), bits)};
    on_both_threads([&](int thread) {
      tally(thread == 0 ? 0 : middle, thread == 0 ? middle : count_, tallies[static_cast<std::size_t>(thread)]);
    });
    if (failure_.happened() || stop_) return failure();

    std::array<PartTotals, 2> totals;
    const std::size_t parts = std::size_t{1} << bits;
    on_both_threads([&](int thread) {
      const std::size_t first = thread == 0 ? 0 : parts / 2;
      count_parts({first, first + parts / 2}, parts, tallies, totals[static_cast<std::size_t>(thread)]);
    });
    if (failure_.happened() || stop_) return failure();

    tallies[0].add(tallies[1]);
    StatisticsResult result{StatisticsOutcome::done, FileReadStatus::ok, report_of(tallies[0])};
    result.report.distinct = totals[0].distinct + totals[1].distinct;
    for (const Occurrences& value : totals[1].top.ranked()) totals[0].top.offer(value);
    if (!read_top_values(totals[0].top.ranked(), result.report)) return failure();
    return result;
  }

 private:
  // Runs the work for each thread, the second on a helper thread when the rows
  // are many enough.
  template <typename Work>
  void on_both_threads(Work work) {
    const auto guarded = [&](int thread) {
      try {
        work(thread);
      } catch (const std::bad_alloc&) {
        fail(StatisticsOutcome::out_of_memory, FileReadStatus::ok);
      }
    };
    if (count_ >= kRowsWorthAHelper) {
      std::thread helper(guarded, 1);
      guarded(0);
      helper.join();
    } else {
      guarded(0);
      guarded(1);
    }
  }

  void tally(std::int64_t first, std::int64_t last, Tally& tally) {
    ColumnReader reader(rows_, column_);
    BillNumber number;
    for (std::int64_t row = first; row < last; ++row) {
      if ((row - first) % kRowsBetweenChecks == 0) {
        if (stop_ || failure_.happened()) return;
        done_ += kRowsBetweenChecks;
        percent_ =
            static_cast<int>(std::min(done_.load(), count_) * kReadingPercent / std::max<std::int64_t>(count_, 1));
      }
      const std::string_view value = reader.value(row);
      if (reader.status() != FileReadStatus::ok) {
        fail(StatisticsOutcome::unreadable, reader.status());
        return;
      }
      tally.take(value, row, number);
    }
  }

  // Two parts at least, one for each thread, and more as the rows may hold more
  // distinct values.
  int part_bits() const {
    const auto values_a_part = static_cast<std::size_t>(count_) / kValuesAPart;
    return std::clamp(static_cast<int>(std::bit_width(values_a_part)), 1, kMostPartBits);
  }

  // Counts the values of parts [first, last) of `parts`.
  void count_parts(std::pair<std::size_t, std::size_t> first_last, std::size_t parts,
                   const std::array<Tally, 2>& tallies, PartTotals& totals) {
    PartCounts counts;
    for (std::size_t part = first_last.first; part < first_last.second; ++part) {
      if (stop_ || failure_.happened()) return;
      counts.clear();
      for (const Tally& tally : tallies) {
        tally.hashed.for_each_in(part, [&](const HashedRow& row) {
          if (counts.count(row.hash(), row.row)) ++totals.distinct;
        });
      }
      for (const Occurrences& value : counts.slots()) {
        if (value.hash != 0) totals.top.offer(value);
      }
      counted_parts_ += 1;
      percent_ = kReadingPercent + static_cast<int>(counted_parts_.load() * (100 - kReadingPercent) / parts);
    }
  }

  // The texts of the most frequent values, each read from its first row.
  bool read_top_values(const std::vector<Occurrences>& top, ColumnStatisticsReport& report) {
    ColumnReader reader(rows_, column_);
    for (const Occurrences& value : top) {
      const std::string_view text = reader.value(value.first_row);
      if (reader.status() != FileReadStatus::ok) {
        fail(StatisticsOutcome::unreadable, reader.status());
        return false;
      }
      report.top.emplace_back(std::string(text), value.count);
    }
    return true;
  }

  ColumnStatisticsReport report_of(const Tally& tally) const {
    ColumnStatisticsReport report;
    report.rows = count_;
    report.empty = tally.empty;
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

  void fail(StatisticsOutcome outcome, FileReadStatus status) { failure_.record(outcome, status); }

  // Stopped, unless something failed first.
  StatisticsResult failure() { return {failure_.outcome_or(StatisticsOutcome::stopped), failure_.read_status(), {}}; }

  const ColumnRows& rows_;
  const int column_;
  const std::int64_t count_;
  const std::atomic<bool>& stop_;
  std::atomic<int>& percent_;
  std::atomic<std::int64_t> done_{0};
  std::atomic<std::size_t> counted_parts_{0};

  FirstFailure<StatisticsOutcome> failure_;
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
