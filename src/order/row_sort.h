#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "base/column_sort.h"
#include "base/document_file.h"
#include "base/row_order.h"
#include "order/column_rows.h"

namespace tarnlow {

// What a sort may hold in memory beside its entries; tests make them small to
// reach every path with few rows.
struct SortLimits {
  // Distinct values a thread keeps while it hopes the column has few: then every
  // value's place is known exactly and no row is read twice.
  std::size_t dictionary_values = std::size_t{1} << 15;
  std::size_t dictionary_bytes = std::size_t{8} << 20;
  // Rows of groups whose keys begin alike that are read again together, in file
  // order, eight bytes each while they are; a larger group is read on its own.
  std::size_t sweep_rows = std::size_t{1} << 22;
};

enum class SortOutcome { sorted, stopped, out_of_memory, unreadable };

struct SortResult {
  SortOutcome outcome = SortOutcome::sorted;
  FileReadStatus read_status = FileReadStatus::ok;  // why, when unreadable
  RowOrder order;                                   // when sorted
};

// The rows in the order of column `column`'s values: as numbers when every
// non-empty value reads as a number as bills write them, otherwise as text in
// the collation's order. Empty values (nothing but blanks) come last either way,
// and rows of equal values keep file order. Runs on two threads, keeps `percent`
// (0 to 100) up to date and ends early once `stop` is set.
//
// Each row gets a key of eight bytes, read in one pass: the number's double; a
// text's rank among the column's values while there are few of them; otherwise the
// first bytes of its rank key (RankedCharacters) when every character of the
// column has a rank, or else of its sort key. Rows whose keys are equal but whose
// values may differ (more digits than a double holds, longer keys) are read again in
// file order, many groups at once, and keyed by the next bytes of what they sort
// by until their order is settled.
SortResult sort_rows(const ColumnRows& rows, int column, SortDirection direction, const std::atomic<bool>& stop,
                     std::atomic<int>& percent, const SortLimits& limits = {});

}  // namespace tarnlow
