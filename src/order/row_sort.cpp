#include "order/row_sort.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/bill_number.h"
#include "base/collation.h"
#include "order/sort_entries.h"

namespace tarnlow {
namespace {

// Empty values sort last; no value's key is this.
constexpr std::uint64_t kEmptyKey = std::numeric_limits<std::uint64_t>::max();
constexpr std::size_t kKeyBytes = sizeof(std::uint64_t);
// A double tells apart any two numbers of this many significant digits.
constexpr int kExactDigits = 15;
constexpr std::int64_t kRowsBetweenChecks = 64;
// Below this many rows a second thread costs more than it saves.
constexpr std::int64_t kRowsWorthAHelper = 50'000;
// The progress bar's share of each step: the keys, the sort, settling the ties.
constexpr int kKeysDonePercent = 60;
constexpr int kSortDonePercent = 90;

// How the keys of the column are made; a column moves to a later way when the
// present one does not fit it, and is then keyed again.
enum class KeyMode : int { number, dictionary, text_prefix };

// A double's bits, turned so that they order as the numbers do.
std::uint64_t ordered_bits(double value) {
  if (value == 0) value = 0;  // -0 is 0
  const auto bits = std::bit_cast<std::uint64_t>(value);
  return bits >> 63 != 0 ? ~bits : bits | std::uint64_t{1} << 63;
}

// Eight bytes of a sort key as one number that orders as they do; missing bytes
// are zeros, which no sort key holds.
std::uint64_t packed_key(std::span<const std::uint8_t> bytes) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < kKeyBytes; ++i) key = key << 8 | (i < bytes.size() ? bytes[i] : 0);
  return key;
}

// One bit for each row or position. Threads that may share a word set bits with
// set_shared; a word only one thread writes may be set plainly.
class Bits {
 public:
  explicit Bits(std::size_t count) : words_((count + 63) / 64, 0) {}
  bool test(std::size_t i) const { return (words_[i / 64] >> (i % 64) & 1) != 0; }
  void set(std::size_t i) { words_[i / 64] |= bit(i); }
  void set_shared(std::size_t i) { std::atomic_ref(words_[i / 64]).fetch_or(bit(i), std::memory_order_relaxed); }
  // Clears rows [first, last), first a multiple of 64.
  void clear(std::size_t first, std::size_t last) {
    std::fill(words_.begin() + static_cast<std::ptrdiff_t>(first / 64),
              words_.begin() + static_cast<std::ptrdiff_t>((last + 63) / 64), 0);
  }

 private:
  static std::uint64_t bit(std::size_t i) { return std::uint64_t{1} << (i % 64); }
  std::vector<std::uint64_t> words_;
};

// The distinct values one thread has met, numbered as met, up to the limits.
class Dictionary {
 public:
  Dictionary(std::size_t most_values, std::size_t most_bytes) : most_values_(most_values), most_bytes_(most_bytes) {}

  std::optional<std::uint32_t> number_of(std::string_view value) {
    if (const auto found = numbers_.find(value); found != numbers_.end()) return found->second;
    if (values_.size() >= most_values_ || bytes_ + value.size() > most_bytes_) return std::nullopt;
    const auto number = static_cast<std::uint32_t>(values_.size());
    values_.push_back(&numbers_.emplace(std::string(value), number).first->first);
    bytes_ += value.size();
    return number;
  }
  // The values by their numbers.
  std::span<const std::string* const> values() const { return values_; }
  void clear() {
    numbers_.clear();
    values_.clear();
    bytes_ = 0;
  }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
  };
  std::size_t most_values_;
  std::size_t most_bytes_;
  std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> numbers_;
  std::vector<const std::string*> values_;
  std::size_t bytes_ = 0;
};

// What each thread keys and settles with: its own reader, collation and scratch.
struct KeyMaker {
  KeyMaker(const ColumnRows& rows, int column, const SortLimits& limits)
      : reader(rows, column), dictionary(limits.dictionary_values, limits.dictionary_bytes) {}
  ColumnReader reader;
  Collation collation;
  BillNumber number;
  Dictionary dictionary;
  std::string key;
  std::array<std::uint8_t, kKeyBytes + 1> key_part{};
};

// A block of entries from malloc, which becomes the order once it is sorted.
struct EntryBlock {
  struct Free {
    void operator()(SortEntry* entries) const { std::free(entries); }
  };
  std::unique_ptr<SortEntry[], Free> entries;
};

class RowSorter {
 public:
  RowSorter(const ColumnRows& rows, int column, const std::atomic<bool>& stop, std::atomic<int>& percent,
            const SortLimits& limits)
      : count_(static_cast<std::size_t>(rows.count())),
        stop_(stop),
        percent_(percent),
        limits_(limits),
        unsettled_(count_),
        new_value_(count_),
        makers_{KeyMaker(rows, column, limits), KeyMaker(rows, column, limits)} {}

  SortResult run(SortDirection direction) {
    if (count_ > std::numeric_limits<std::uint32_t>::max()) return {SortOutcome::out_of_memory, {}, {}};
    block_.entries.reset(static_cast<SortEntry*>(std::malloc(std::max<std::size_t>(count_, 1) * sizeof(SortEntry))));
    if (block_.entries == nullptr) return {SortOutcome::out_of_memory, {}, {}};
    entries_ = block_.entries.get();
    if (!makers_[0].collation.usable()) return {SortOutcome::out_of_memory, {}, {}};

    if (!make_keys()) return failure();
    if (mode() == KeyMode::dictionary) rank_dictionary_values();
    std::atomic<std::int64_t> sorted{0};
    const bool done = sort_entries(entries_, count_, stop_, sorted);
    if (!done) return failure();
    show_progress(kSortDonePercent);
    const std::size_t values =
        std::partition_point(entries_, entries_ + count_, [](const SortEntry& e) { return e.key() != kEmptyKey; }) -
        entries_;
    mark_new_values();
    if (mode() != KeyMode::dictionary && !settle_ties()) return failure();
    if (direction == SortDirection::descending) reverse_values(values);
    show_progress(100);
    return {SortOutcome::sorted, FileReadStatus::ok, take_order()};
  }

 private:
  struct Half {
    std::size_t first;
    std::size_t last;
  };

  // ---- Keys ----

  // Keys every row, both halves at once, in the first mode that fits the column.
  bool make_keys() {
    // The halves meet at a multiple of 64, so that no word of the row bits is
    // written by both threads.
    const std::size_t middle = count_ / 2 / 64 * 64;
    const std::array<Half, 2> halves{Half{0, middle}, Half{middle, count_}};
    for (;;) {
      const KeyMode mode = this->mode();
      keyed_ = 0;
      std::array<bool, 2> complete{};
      run_on_both(halves, [&](int thread, Half half) { complete[thread] = key_half(thread, half, mode); });
      if (failed()) return false;
      if (complete[0] && complete[1] && this->mode() == mode) return true;
    }
  }

  // Runs the work for each half, the second on a helper thread when the rows are
  // many enough.
  template <typename Work>
  void run_on_both(const std::array<Half, 2>& halves, Work work) {
    const auto guarded = [&](int thread) {
      try {
        work(thread, halves[static_cast<std::size_t>(thread)]);
      } catch (const std::bad_alloc&) {
        fail(SortOutcome::out_of_memory, FileReadStatus::ok);
      }
    };
    if (static_cast<std::int64_t>(count_) < kRowsWorthAHelper) {
      guarded(0);
      guarded(1);
      return;
    }
    std::thread helper(guarded, 1);
    guarded(0);
    helper.join();
  }

  // Keys the rows of a half; false when it stopped short: stopped, failed, or the
  // column needs a later mode.
  bool key_half(int thread, Half half, KeyMode mode) {
    KeyMaker& maker = makers_[static_cast<std::size_t>(thread)];
    maker.dictionary.clear();
    unsettled_.clear(half.first, half.last);
    for (std::size_t row = half.first; row < half.last; ++row) {
      if ((row - half.first) % kRowsBetweenChecks == 0) {
        if (failed() || this->mode() != mode) return false;
        keyed_ += kRowsBetweenChecks;
        show_progress(static_cast<int>(std::min<std::int64_t>(keyed_, static_cast<std::int64_t>(count_)) *
                                       kKeysDonePercent / static_cast<std::int64_t>(count_)));
      }
      const std::string_view value = maker.reader.value(static_cast<std::int64_t>(row));
      if (maker.reader.status() != FileReadStatus::ok) {
        fail(SortOutcome::unreadable, maker.reader.status());
        return false;
      }
      const std::optional<std::uint64_t> key = key_of(maker, value, row, thread, mode);
      if (!key) {
        move_on_from(mode);
        return false;
      }
      entries_[row] = {0, 0, static_cast<std::uint32_t>(row)};
      entries_[row].set_key(*key);
    }
    return true;
  }

  // Nothing when the value does not fit the mode.
  std::optional<std::uint64_t> key_of(KeyMaker& maker, std::string_view value, std::size_t row, int thread,
                                      KeyMode mode) {
    if (is_blank_value(value)) return kEmptyKey;
    switch (mode) {
      case KeyMode::number: {
        if (!read_bill_number(value, maker.number)) return std::nullopt;
        if (significant_digits(maker.number) > kExactDigits) unsettled_.set(row);
        return ordered_bits(nearest_double(maker.number));
      }
      case KeyMode::dictionary: {
        const std::optional<std::uint32_t> number = maker.dictionary.number_of(value);
        if (!number) return std::nullopt;
        // Ranked once both threads are done: the thread and the value's number for now.
        return std::uint64_t(thread) << 32 | *number;
      }
      case KeyMode::text_prefix: {
        const std::size_t got = maker.collation.key_part(value, 0, maker.key_part);
        if (got > kKeyBytes) unsettled_.set(row);
        const std::uint64_t key = packed_key(std::span(maker.key_part).first(std::min(got, kKeyBytes)));
        if (key == kEmptyKey) {
          unsettled_.set(row);
          return kEmptyKey - 1;
        }
        return key;
      }
    }
    return std::nullopt;
  }

  KeyMode mode() const { return static_cast<KeyMode>(mode_.load()); }

  // The column does not fit the mode: both threads key it again in the next one.
  void move_on_from(KeyMode mode) {
    const int next = static_cast<int>(mode) + 1;
    int current = mode_.load();
    while (current < next && !mode_.compare_exchange_weak(current, next)) {
    }
  }

  // Every value both threads met, in the collation's order: equal sort keys share
  // a rank.
  void rank_dictionary_values() {
    struct Ranked {
      std::string key;
      int thread;
      std::uint32_t number;
    };
    std::vector<Ranked> ranked;
    for (int thread = 0; thread < 2; ++thread) {
      KeyMaker& maker = makers_[static_cast<std::size_t>(thread)];
      const auto values = maker.dictionary.values();
      for (std::uint32_t number = 0; number < values.size(); ++number) {
        maker.collation.key(*values[number], maker.key);
        ranked.push_back({maker.key, thread, number});
      }
    }
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) { return a.key < b.key; });
    std::array<std::vector<std::uint64_t>, 2> rank_of{
        std::vector<std::uint64_t>(makers_[0].dictionary.values().size()),
        std::vector<std::uint64_t>(makers_[1].dictionary.values().size())};
    std::uint64_t rank = 0;
    for (std::size_t i = 0; i < ranked.size(); ++i) {
      if (i > 0 && ranked[i].key != ranked[i - 1].key) ++rank;
      rank_of[static_cast<std::size_t>(ranked[i].thread)][ranked[i].number] = rank;
    }
    for (std::size_t row = 0; row < count_; ++row) {
      SortEntry& entry = entries_[row];
      if (entry.key() != kEmptyKey) entry.set_key(rank_of[entry.key_high][entry.key_low]);
    }
  }

  // ---- Ties ----

  // Marks each position whose key differs from the one before: there a new value
  // begins, unless the keys stand for more than they hold (settle_ties).
  void mark_new_values() {
    for (std::size_t position = 0; position < count_; ++position) {
      if (position == 0 || entries_[position].key() != entries_[position - 1].key()) new_value_.set(position);
    }
  }

  // The groups of equal keys whose values may still differ, settled by their
  // whole values. Each thread settles the groups of one half of the positions, cut
  // where keys change, so that no group is the work of both.
  bool settle_ties() {
    std::size_t middle = count_ / 2;
    while (middle > 0 && middle < count_ && entries_[middle].key() == entries_[middle - 1].key()) ++middle;
    const std::array<Half, 2> halves{Half{0, middle}, Half{middle, count_}};
    run_on_both(halves, [&](int thread, Half half) {
      KeyMaker& maker = makers_[static_cast<std::size_t>(thread)];
      for (std::size_t first = half.first; first < half.last && !failed();) {
        std::size_t last = first + 1;
        bool open = unsettled_.test(entries_[first].row);
        while (last < half.last && entries_[last].key() == entries_[first].key()) {
          open = open || unsettled_.test(entries_[last].row);
          ++last;
        }
        if (open && last - first > 1 && entries_[first].key() != kEmptyKey) {
          settle_group(maker, first, last);
          show_progress(kSortDonePercent + static_cast<int>(last * (100 - kSortDonePercent) / count_));
        }
        first = last;
      }
    });
    return !failed();
  }

  // The rows of a group stand in file order, as the sort left them, so that they
  // are read in order.
  void settle_group(KeyMaker& maker, std::size_t first, std::size_t last) {
    if (mode() == KeyMode::number) {
      settle_numbers(maker, first, last);
    } else if (!settle_texts(maker, first, last)) {
      settle_texts_in_rounds(maker, first, last, 1);
    }
  }

  // Reads the group's values; false when stopped or a read failed.
  template <typename Take>
  bool read_group(KeyMaker& maker, std::size_t first, std::size_t last, Take take) {
    for (std::size_t position = first; position < last; ++position) {
      if ((position - first) % kRowsBetweenChecks == 0 && (stop_ || failed())) return false;
      const std::string_view value = maker.reader.value(entries_[position].row);
      if (maker.reader.status() != FileReadStatus::ok) {
        fail(SortOutcome::unreadable, maker.reader.status());
        return false;
      }
      if (!take(position, value)) return false;
    }
    return true;
  }

  // Puts the group in the order of `ordered` (its entries with what they sort
  // by), marking where the values change.
  template <typename Member, typename Compare>
  void reorder_group(std::vector<Member>& ordered, std::size_t first, Compare compare) {
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const Member& a, const Member& b) { return compare(a, b) < 0; });
    for (std::size_t i = 0; i < ordered.size(); ++i) {
      entries_[first + i] = ordered[i].entry;
      if (i > 0 && compare(ordered[i - 1], ordered[i]) != 0) new_value_.set_shared(first + i);
    }
  }

  void settle_numbers(KeyMaker& maker, std::size_t first, std::size_t last) {
    struct Member {
      SortEntry entry;
      BillNumber number;
    };
    std::vector<Member> members;
    members.reserve(last - first);
    const bool read = read_group(maker, first, last, [&](std::size_t position, std::string_view value) {
      members.push_back({entries_[position], {}});
      return read_bill_number(value, members.back().number);
    });
    if (!read) return;
    reorder_group(members, first, [](const Member& a, const Member& b) {
      const std::strong_ordering order = compare_values(a.number, b.number);
      return order < 0 ? -1 : order > 0 ? 1 : 0;
    });
  }

  // With the group's whole sort keys; false when they outgrow the limit, and the
  // group is left as it was.
  bool settle_texts(KeyMaker& maker, std::size_t first, std::size_t last) {
    struct Member {
      SortEntry entry;
      std::size_t offset;
      std::size_t length;
    };
    std::vector<Member> members;
    members.reserve(last - first);
    std::string keys;
    bool fits = true;
    const bool read = read_group(maker, first, last, [&](std::size_t position, std::string_view value) {
      maker.collation.key(value, maker.key);
      members.push_back({entries_[position], keys.size(), maker.key.size()});
      keys += maker.key;
      fits = keys.size() <= limits_.group_key_bytes;
      return fits;
    });
    if (!fits) return false;
    if (!read) return true;
    const auto key = [&](const Member& m) { return std::string_view(keys).substr(m.offset, m.length); };
    reorder_group(members, first, [&](const Member& a, const Member& b) { return key(a).compare(key(b)); });
    return true;
  }

  // Round r sorts the group by bytes [8r, 8r + 8) of the sort keys, then settles
  // each part whose bytes are alike and may go on. A part whose last byte is 0
  // ended within them: its values are equal.
  void settle_texts_in_rounds(KeyMaker& maker, std::size_t first, std::size_t last, std::size_t round) {
    const bool read = read_group(maker, first, last, [&](std::size_t position, std::string_view value) {
      const std::size_t got =
          maker.collation.key_part(value, round * kKeyBytes, std::span(maker.key_part).first(kKeyBytes));
      entries_[position].set_key(packed_key(std::span(maker.key_part).first(got)));
      return true;
    });
    if (!read) return;
    std::sort(entries_ + first, entries_ + last);
    for (std::size_t part = first; part < last && !failed();) {
      std::size_t end = part + 1;
      while (end < last && entries_[end].key() == entries_[part].key()) ++end;
      if (part > first) new_value_.set_shared(part);
      if (end - part > 1 && (entries_[part].key() & 0xFF) != 0 && !settle_texts(maker, part, end)) {
        settle_texts_in_rounds(maker, part, end, round + 1);
      }
      part = end;
    }
  }

  // ---- Order ----

  // Descending: the values' order turned round, rows of equal values still in file
  // order; the empty values stay last.
  void reverse_values(std::size_t values) {
    for (std::size_t first = 0; first < values;) {
      std::size_t last = first + 1;
      while (last < values && !new_value_.test(last)) ++last;
      std::reverse(entries_ + first, entries_ + last);
      first = last;
    }
    std::reverse(entries_, entries_ + values);
  }

  // The rows' numbers in their sorted order, made in place over the entries (a
  // number takes a third of an entry) and the block then shrunk to them.
  RowOrder take_order() {
    auto* bytes = reinterpret_cast<unsigned char*>(entries_);
    for (std::size_t position = 0; position < count_; ++position) {
      std::uint32_t row = 0;
      std::memcpy(&row, bytes + position * sizeof(SortEntry) + offsetof(SortEntry, row), sizeof row);
      std::memcpy(bytes + position * sizeof row, &row, sizeof row);
    }
    SortEntry* block = block_.entries.release();
    void* shrunk = std::realloc(block, std::max<std::size_t>(count_, 1) * sizeof(std::uint32_t));
    return RowOrder(static_cast<std::uint32_t*>(shrunk != nullptr ? shrunk : block), count_);
  }

  // ---- Progress and failure ----

  void show_progress(int value) {
    int shown = percent_.load(std::memory_order_relaxed);
    while (shown < value && !percent_.compare_exchange_weak(shown, value, std::memory_order_relaxed)) {
    }
  }

  bool failed() const { return failed_.load(std::memory_order_relaxed) || stop_; }

  void fail(SortOutcome outcome, FileReadStatus status) {
    std::lock_guard lock(failure_mutex_);
    if (!failed_) {
      failure_ = outcome;
      read_status_ = status;
    }
    failed_ = true;
  }

  SortResult failure() {
    if (!failed_) return {SortOutcome::stopped, {}, {}};
    std::lock_guard lock(failure_mutex_);
    return {failure_, read_status_, {}};
  }

  const std::size_t count_;
  const std::atomic<bool>& stop_;
  std::atomic<int>& percent_;
  const SortLimits& limits_;
  EntryBlock block_;
  SortEntry* entries_ = nullptr;
  // Rows whose key may stand for more than one value (by row number).
  Bits unsettled_;
  // Positions where a new value begins.
  Bits new_value_;
  std::array<KeyMaker, 2> makers_;
  std::atomic<int> mode_{static_cast<int>(KeyMode::number)};
  std::atomic<std::int64_t> keyed_{0};

  std::atomic<bool> failed_{false};
  std::mutex failure_mutex_;
  SortOutcome failure_ = SortOutcome::stopped;       // under failure_mutex_
  FileReadStatus read_status_ = FileReadStatus::ok;  // under failure_mutex_
};

}  // namespace

SortResult sort_rows(const ColumnRows& rows, int column, SortDirection direction, const std::atomic<bool>& stop,
                     std::atomic<int>& percent, const SortLimits& limits) {
  try {
    RowSorter sorter(rows, column, stop, percent, limits);
    return sorter.run(direction);
  } catch (const std::bad_alloc&) {
    return {SortOutcome::out_of_memory, {}, {}};
  }
}

}  // namespace tarnlow
