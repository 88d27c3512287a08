#include "order/row_sort.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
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
#include "base/huge_array.h"
#include "base/huge_pages.h"
#include "order/first_failure.h"
#include "order/sort_entries.h"

namespace tarnlow {
namespace {

constexpr std::size_t kKeyBytes = sizeof(std::uint64_t);
// A double tells apart any two numbers of this many significant digits.
constexpr int kExactDigits = 15;
constexpr std::int64_t kRowsBetweenChecks = 64;
// How far ahead a sweep asks for the entries it is going to key.
constexpr std::size_t kEntriesAhead = 8;
// Below this many rows a second thread costs more than it saves.
constexpr std::int64_t kRowsWorthAHelper = 50'000;
// The progress bar's share of each step: the keys, the sort, settling the ties.
constexpr int kKeysDonePercent = 60;
constexpr int kSortDonePercent = 90;

// How the keys of the column are made; a column moves to a later way when the
// present one does not fit it, and is then keyed again.
enum class KeyMode : int { number, dictionary, ranked_text, text_prefix };

// A double's bits, turned so that they order as the numbers do.
std::uint64_t ordered_bits(double value) {
  if (value == 0) value = 0;  // -0 is 0
  const auto bits = std::bit_cast<std::uint64_t>(value);
  return bits >> 63 != 0 ? ~bits : bits | std::uint64_t{1} << 63;
}

// Whether the number's nearest double orders it among any other numbers of the
// column: it has few enough digits and is neither too large nor too small for a
// double to hold it exactly enough.
bool double_orders(const BillNumber& number, double nearest) {
  // Most amounts have so few digits in all that neither holds.
  if (number.digits.size() <= static_cast<std::size_t>(kExactDigits)) return true;
  const int digits = significant_digits(number);
  if (digits == 0) return true;
  const double magnitude = std::abs(nearest);
  return digits <= kExactDigits && magnitude >= DBL_MIN && magnitude <= DBL_MAX;
}

// Up to eight bytes of a key as one number that orders as they do; missing bytes
// are zeros, which no key holds.
std::uint64_t packed_key(std::span<const std::uint8_t> bytes) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < kKeyBytes; ++i) key = key << 8 | (i < bytes.size() ? bytes[i] : 0);
  return key;
}

// One bit for each row or position. Threads that may share a word set and reset
// bits with the _shared forms; a word only one thread writes may be set plainly.
class Bits {
 public:
  explicit Bits(std::size_t count) : words_((count + 63) / 64, 0) {}
  bool test(std::size_t i) const { return (words_[i / 64] >> (i % 64) & 1) != 0; }
  void set(std::size_t i) { words_[i / 64] |= bit(i); }
  void set_shared(std::size_t i) { std::atomic_ref(words_[i / 64]).fetch_or(bit(i), std::memory_order_relaxed); }
  void reset_shared(std::size_t i) { std::atomic_ref(words_[i / 64]).fetch_and(~bit(i), std::memory_order_relaxed); }
  // Clears bits [first, last), first a multiple of 64.
  void clear(std::size_t first, std::size_t last) {
    std::fill(words_.begin() + static_cast<std::ptrdiff_t>(first / 64),
              words_.begin() + static_cast<std::ptrdiff_t>((last + 63) / 64), 0);
  }
  // The first set bit in [from, end), or `end` when there is none.
  std::size_t next(std::size_t from, std::size_t end) const {
    for (std::size_t i = from; i < end; i = (i / 64 + 1) * 64) {
      const std::uint64_t rest = words_[i / 64] >> (i % 64);
      if (rest != 0) return std::min(end, i + static_cast<std::size_t>(std::countr_zero(rest)));
    }
    return end;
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

// Two numbers below 2^32 in one: a row and its position, or the first and last
// position of a group, ordered by the first.
std::uint64_t pair_of(std::size_t high, std::size_t low) { return std::uint64_t{high} << 32 | low; }
std::size_t high_of(std::uint64_t pair) { return static_cast<std::size_t>(pair >> 32); }
std::size_t low_of(std::uint64_t pair) { return static_cast<std::size_t>(pair & 0xFFFF'FFFF); }

class RowSorter {
 public:
  RowSorter(const ColumnRows& rows, int column, const std::atomic<bool>& stop, std::atomic<int>& percent,
            const SortLimits& limits)
      : count_(static_cast<std::size_t>(rows.count())),
        stop_(stop),
        percent_(percent),
        limits_(limits),
        unsettled_(count_),
        empty_(count_),
        new_value_(count_),
        open_(count_),
        makers_{KeyMaker(rows, column, limits), KeyMaker(rows, column, limits)} {}

  SortResult run(SortDirection direction) {
    if (count_ > std::numeric_limits<std::uint32_t>::max()) return {SortOutcome::out_of_memory, {}, {}};
    const std::size_t block_bytes = std::max<std::size_t>(count_, 1) * sizeof(SortEntry);
    block_.entries.reset(static_cast<SortEntry*>(std::malloc(block_bytes)));
    if (block_.entries == nullptr) return {SortOutcome::out_of_memory, {}, {}};
    advise_huge_pages(block_.entries.get(), block_bytes);
    entries_ = block_.entries.get();
    if (!makers_[0].collation.usable()) return {SortOutcome::out_of_memory, {}, {}};

    if (!make_keys()) return failure();
    const std::size_t values = put_empty_values_last();
    if (mode() == KeyMode::dictionary) rank_dictionary_values(values);
    if (!sort_entries(entries_, values, stop_)) return failure();
    show_progress(kSortDonePercent);
    // Keys that each stand for one value leave no ties to settle: then only a
    // descending order needs to know where the values change.
    const bool keys_settle_all = unsettled_.next(0, count_) == count_;
    if (!keys_settle_all || direction == SortDirection::descending) mark_new_values(values);
    if (!keys_settle_all && !settle_ties(values)) return failure();
    if (direction == SortDirection::descending) reverse_values(values);
    show_progress(100);
    return {SortOutcome::sorted, FileReadStatus::ok, take_order()};
  }

 private:
  struct Half {
    std::size_t first;
    std::size_t last;
  };

  static std::array<Half, 2> halves_of(std::size_t first, std::size_t last) {
    const std::size_t middle = first + (last - first) / 2;
    return {Half{first, middle}, Half{middle, last}};
  }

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
    empty_.clear(half.first, half.last);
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
      entries_[row] = {0, 0, static_cast<std::uint32_t>(row)};
      if (is_blank_value(value)) {
        empty_.set(row);
        continue;
      }
      const std::optional<std::uint64_t> key = key_of(maker, value, row, thread, mode);
      if (!key) {
        move_on_from(mode);
        return false;
      }
      entries_[row].set_key(*key);
    }
    return true;
  }

  // Nothing when the value does not fit the mode.
  std::optional<std::uint64_t> key_of(KeyMaker& maker, std::string_view value, std::size_t row, int thread,
                                      KeyMode mode) {
    switch (mode) {
      case KeyMode::number: {
        if (!read_bill_number(value, maker.number)) return std::nullopt;
        const double nearest = nearest_double(maker.number);
        if (!double_orders(maker.number, nearest)) unsettled_.set(row);
        return ordered_bits(nearest);
      }
      case KeyMode::dictionary: {
        const std::optional<std::uint32_t> number = maker.dictionary.number_of(value);
        if (!number) return std::nullopt;
        // Ranked once both threads are done: the thread and the value's number for now.
        return std::uint64_t(thread) << 32 | *number;
      }
      case KeyMode::ranked_text: {
        const std::optional<std::size_t> got = RankedCharacters::table().key_part(value, 0, maker.key_part);
        if (!got) return std::nullopt;
        if (*got > kKeyBytes) unsettled_.set(row);
        return packed_key(std::span(maker.key_part).first(std::min(*got, kKeyBytes)));
      }
      case KeyMode::text_prefix: {
        const std::size_t got = maker.collation.key_part(value, 0, maker.key_part);
        if (got > kKeyBytes) unsettled_.set(row);
        return packed_key(std::span(maker.key_part).first(std::min(got, kKeyBytes)));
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

  // Moves the rows of empty values behind the others, both in file order, and
  // answers how many rows have a value.
  std::size_t put_empty_values_last() {
    if (empty_.next(0, count_) == count_) return count_;
    std::size_t values = 0;
    for (std::size_t row = 0; row < count_; ++row) {
      if (!empty_.test(row)) entries_[values++] = entries_[row];
    }
    std::size_t position = values;
    for (std::size_t row = 0; row < count_; ++row) {
      if (empty_.test(row)) entries_[position++] = {0, 0, static_cast<std::uint32_t>(row)};
    }
    return values;
  }

  // Every value both threads met, in the collation's order: equal sort keys share
  // a rank.
  void rank_dictionary_values(std::size_t values) {
    struct Ranked {
      std::string key;
      int thread;
      std::uint32_t number;
    };
    std::vector<Ranked> ranked;
    for (int thread = 0; thread < 2; ++thread) {
      KeyMaker& maker = makers_[static_cast<std::size_t>(thread)];
      const auto dictionary_values = maker.dictionary.values();
      for (std::uint32_t number = 0; number < dictionary_values.size(); ++number) {
        maker.collation.key(*dictionary_values[number], maker.key);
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
    for (std::size_t position = 0; position < values; ++position) {
      SortEntry& entry = entries_[position];
      entry.set_key(rank_of[entry.key_high][entry.key_low]);
    }
  }

  // ---- Ties ----

  // Marks each position whose key differs from the one before: there a new value
  // begins, unless the keys stand for more than they hold (settle_ties).
  void mark_new_values(std::size_t values) {
    for (std::size_t position = 0; position < values; ++position) {
      if (position == 0 || entries_[position].key() != entries_[position - 1].key()) new_value_.set(position);
    }
  }

  // The end of the group of equal keys that begins at `first`.
  std::size_t group_end(std::size_t first, std::size_t values) const { return new_value_.next(first + 1, values); }

  // The groups of equal keys whose values may still differ are settled in rounds.
  // Round r keys their rows again by the next eight bytes of what they sort by
  // (bytes [8r, 8r + 8) of a text's sort key, after the eight of its first key;
  // bytes [8r - 8, 8r) of a number's order key), sorts each group by those, and
  // opens the parts still alike whose keys go on for the next round. A round
  // reads the rows of many groups together in file order, so that they come
  // through a window of lines rather than one read each.
  bool settle_ties(std::size_t values) {
    const std::size_t open_rows = open_first_groups(values);
    if (batch_.reserve(std::min(open_rows, limits_.sweep_rows)) != BufferStatus::ok) {
      fail(SortOutcome::out_of_memory, FileReadStatus::ok);
      return false;
    }
    for (std::size_t round = 1; open_.next(0, values) < values; ++round) {
      if (!settle_round(values, round)) return false;
    }
    return true;
  }

  // Opens each group of more than one row whose keys may stand for more than one
  // value; answers how many rows they hold.
  std::size_t open_first_groups(std::size_t values) {
    std::size_t rows = 0;
    for (std::size_t first = 0; first < values;) {
      const std::size_t last = group_end(first, values);
      const auto unsettled = [&](const SortEntry& entry) { return unsettled_.test(entry.row); };
      if (last - first > 1 && std::any_of(entries_ + first, entries_ + last, unsettled)) {
        open_.set(first);
        rows += last - first;
      }
      first = last;
    }
    return rows;
  }

  // The open groups, batch by batch: as many whole groups as the limit lets
  // a batch read together, or one larger group alone.
  bool settle_round(std::size_t values, std::size_t round) {
    for (std::size_t first = open_.next(0, values); first < values;) {
      if (round == 1) show_progress(kSortDonePercent + static_cast<int>(first * (99 - kSortDonePercent) / values));
      std::size_t end = group_end(first, values);
      if (end - first > limits_.sweep_rows) {
        if (!settle_large_group(first, end, round)) return false;
      } else {
        batch_.clear();
        for (std::size_t group = first; group < values;) {
          const std::size_t last = group_end(group, values);
          if (batch_.size() + (last - group) > limits_.sweep_rows) break;
          for (std::size_t position = group; position < last; ++position) {
            add_to_batch(pair_of(entries_[position].row, position));
          }
          end = last;
          group = open_.next(last, values);
        }
        if (!settle_batch(first, end, values, round)) return false;
      }
      first = open_.next(end, values);
    }
    return true;
  }

  // The batch holds the row and position of each row of the open groups in
  // [first, end): their rows are keyed in file order, half on each thread, and
  // then the groups are sorted, half on each thread.
  bool settle_batch(std::size_t first, std::size_t end, std::size_t values, std::size_t round) {
    std::sort(batch_.begin(), batch_.end());
    run_on_both(halves_of(0, batch_.size()), [&](int thread, Half half) {
      KeyMaker& maker = makers_[static_cast<std::size_t>(thread)];
      for (std::size_t i = half.first; i < half.last; ++i) {
        if ((i - half.first) % kRowsBetweenChecks == 0 && failed()) return;
        // The entries lie anywhere in a block of a hundred megabytes: each is
        // asked for a few rows ahead, while those rows are read.
        if (i + kEntriesAhead < half.last) __builtin_prefetch(&entries_[low_of(batch_[i + kEntriesAhead])], 1);
        if (!key_again(maker, high_of(batch_[i]), low_of(batch_[i]), round)) return;
      }
    });
    if (failed()) return false;
    // The groups, as their first and last positions, in the memory the rows took.
    batch_.clear();
    for (std::size_t group = first; group < end;) {
      const std::size_t last = group_end(group, values);
      add_to_batch(pair_of(group, last));
      group = open_.next(last, end);
    }
    run_on_both(halves_of(0, batch_.size()), [&](int, Half half) {
      for (std::size_t i = half.first; i < half.last; ++i) {
        const std::size_t group = high_of(batch_[i]);
        const std::size_t last = low_of(batch_[i]);
        std::sort(entries_ + group, entries_ + last);
        split_group(group, last);
      }
    });
    return !failed();
  }

  // NOTE: A batch never holds more than the rows of the groups open at first, nor
  // more than the limit, and settle_ties reserved that much.
  void add_to_batch(std::uint64_t pair) { static_cast<void>(batch_.push_back(pair)); }

  // A group too large for a batch stands in file order already: it is keyed
  // half on each thread, then sorted on both.
  bool settle_large_group(std::size_t first, std::size_t last, std::size_t round) {
    run_on_both(halves_of(first, last), [&](int thread, Half half) {
      KeyMaker& maker = makers_[static_cast<std::size_t>(thread)];
      for (std::size_t position = half.first; position < half.last; ++position) {
        if ((position - half.first) % kRowsBetweenChecks == 0 && failed()) return;
        if (!key_again(maker, entries_[position].row, position, round)) return;
      }
    });
    if (failed() || !sort_entries(entries_ + first, last - first, stop_)) return false;
    split_group(first, last);
    return true;
  }

  // Keys the entry at `position` by the round's bytes of row `row`'s value; false
  // when the row could not be read.
  bool key_again(KeyMaker& maker, std::size_t row, std::size_t position, std::size_t round) {
    const std::string_view value = maker.reader.value(static_cast<std::int64_t>(row));
    if (maker.reader.status() != FileReadStatus::ok) {
      fail(SortOutcome::unreadable, maker.reader.status());
      return false;
    }
    std::size_t got = 0;
    if (mode() == KeyMode::number) {
      maker.key.clear();
      if (read_bill_number(value, maker.number)) append_order_key(maker.number, maker.key);
      const std::size_t from = std::min((round - 1) * kKeyBytes, maker.key.size());
      got = std::min(kKeyBytes, maker.key.size() - from);
      std::memcpy(maker.key_part.data(), maker.key.data() + from, got);
    } else if (mode() == KeyMode::ranked_text) {
      // NOTE: Every value was ranked when the keys were made.
      got = RankedCharacters::table()
                .key_part(value, round * kKeyBytes, std::span(maker.key_part).first(kKeyBytes))
                .value_or(0);
    } else {
      got = maker.collation.key_part(value, round * kKeyBytes, std::span(maker.key_part).first(kKeyBytes));
    }
    entries_[position].set_key(packed_key(std::span(maker.key_part).first(got)));
    return true;
  }

  // After a round sorted the group by its new keys: a new value begins where they
  // change, and each part of more than one row whose keys go on past these bytes
  // is opened for the next round. A part whose last byte is 0 ended within them:
  // its values are equal.
  // NOTE: Rounds settle groups in ascending positions and open only parts of
  // groups they have settled, so that a part opened waits for the next round.
  void split_group(std::size_t first, std::size_t last) {
    open_.reset_shared(first);
    for (std::size_t part = first; part < last;) {
      std::size_t end = part + 1;
      while (end < last && entries_[end].key() == entries_[part].key()) ++end;
      if (part > first) new_value_.set_shared(part);
      if (end - part > 1 && (entries_[part].key() & 0xFF) != 0) open_.set_shared(part);
      part = end;
    }
  }

  // ---- Order ----

  // Descending: the values' order turned round, rows of equal values still in file
  // order; the empty values stay last.
  void reverse_values(std::size_t values) {
    for (std::size_t first = 0; first < values;) {
      const std::size_t last = group_end(first, values);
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

  bool failed() const { return failure_.happened() || stop_; }

  void fail(SortOutcome outcome, FileReadStatus status) { failure_.record(outcome, status); }

  SortResult failure() { return {failure_.outcome_or(SortOutcome::stopped), failure_.read_status(), {}}; }

  const std::size_t count_;
  const std::atomic<bool>& stop_;
  std::atomic<int>& percent_;
  const SortLimits& limits_;
  EntryBlock block_;
  SortEntry* entries_ = nullptr;
  // Rows whose key may stand for more than one value, and rows of empty values
  // (by row number).
  Bits unsettled_;
  Bits empty_;
  // Positions where a new value begins, and the first positions of the groups
  // the present round of settle_ties still has to settle.
  Bits new_value_;
  Bits open_;
  // A batch of settle_ties: rows and positions, then groups. In memory of its
  // own, so that its pages go back to the system when the sort ends.
  HugeArray<std::uint64_t> batch_;
  std::array<KeyMaker, 2> makers_;
  std::atomic<int> mode_{static_cast<int>(KeyMode::number)};
  std::atomic<std::int64_t> keyed_{0};

  FirstFailure<SortOutcome> failure_;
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
