#pragma once

#include <algorithm>
#include <compare>
#include <cstdint>

namespace tarnlow {

// The numbers that count a document, kept apart by type so that an off-by-one
// between them shows at compile time. Each converts to the others only here.

// A line of the file, counted from 1.
struct LineNumber {
  std::int64_t value = 0;
  friend auto operator<=>(LineNumber, LineNumber) = default;
};

// A data row, counted from 1: row 1 is the first line after the document's header
// line, which need not be line 1. The "[ID]" column shows it, and it keys the
// table's rows from a source.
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
inline constexpr LineNumber kFirstLine{1};

// The line that holds data row `row` of a document whose header is line `header`.
constexpr LineNumber line_of(DataRow row, LineNumber header) { return {header.value + row.value}; }

// The data rows of a document of `line_count` lines whose header is line `header`:
// the lines after it. The lines above the header are no rows.
constexpr std::int64_t data_row_count(std::int64_t line_count, LineNumber header) {
  return std::max<std::int64_t>(line_count - header.value, 0);
}

constexpr DataRow first_row_of(PageNumber page) { return {(page.value - 1) * PAGE_ROWS + 1}; }
constexpr DataRow last_row_of(PageNumber page) { return {page.value * PAGE_ROWS}; }

// Pages that hold `rows` data rows; 0 for none.
constexpr std::int64_t page_count(std::int64_t rows) { return rows / PAGE_ROWS + (rows % PAGE_ROWS != 0 ? 1 : 0); }

}  // namespace tarnlow
