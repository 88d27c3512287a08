#pragma once

#include <algorithm>
#include <compare>
#include <cstdint>

namespace tarnlow {

// The numbers that count a document, kept apart by type so that an off-by-one
// between them shows at compile time. Each converts to the others only here.

// A record of the file, counted from 1: one line, or several where a quoted field
// holds line breaks.
struct RecordNumber {
  std::int64_t value = 0;
  friend auto operator<=>(RecordNumber, RecordNumber) = default;
};

// A data row, counted from 1: row 1 is the first record after the document's
// header line (a record), which need not be record 1. The "[ID]" column shows it,
// and it keys the table's rows from a source.
struct DataRow {
  std::int64_t value = 0;
  friend auto operator<=>(DataRow, DataRow) = default;
};

// A page of PAGE_ROWS data rows, counted from 1.
struct PageNumber {
  std::int64_t value = 0;
  friend auto operator<=>(PageNumber, PageNumber) = default;
};

inline constexpr std::int64_t PAGE_ROWS = 20;
inline constexpr RecordNumber kFirstRecord{1};

// The record that holds data row `row` of a document whose header is record
// `header`.
constexpr RecordNumber record_of(DataRow row, RecordNumber header) { return {header.value + row.value}; }

// The data rows of a document of `record_count` records whose header is record
// `header`: the records after it. The records above the header are no rows.
constexpr std::int64_t data_row_count(std::int64_t record_count, RecordNumber header) {
  return std::max<std::int64_t>(record_count - header.value, 0);
}

constexpr DataRow first_row_of(PageNumber page) { return {(page.value - 1) * PAGE_ROWS + 1}; }
constexpr DataRow last_row_of(PageNumber page) { return {page.value * PAGE_ROWS}; }

// Pages that hold `rows` data rows; 0 for none.
constexpr std::int64_t page_count(std::int64_t rows) { return rows / PAGE_ROWS + (rows % PAGE_ROWS != 0 ? 1 : 0); }

}  // namespace tarnlow
