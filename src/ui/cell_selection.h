#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "ui/table_store.h"

namespace tarnlow {

// A rectangle of the table's cells, its edges included.
struct CellRange {
  std::int64_t top_row = 0;
  std::int64_t bottom_row = 0;
  int left_column = 0;
  int right_column = 0;
  friend bool operator==(const CellRange&, const CellRange&) = default;
};

// Hands each row of the table that holds a selected cell, top to bottom, to
// `visit` with the columns selected in it (a flag for each column of the table),
// until `visit` answers false. Ranges may overlap; a cell counts once. The rows
// fall into bands between the ranges' top and bottom edges, and within a band
// every row has the same selected columns: a selection of a million rows costs a
// call a row, not a look at every range for every row.
void for_each_selected_row(const TableStore& table, std::span<const CellRange> selection,
                           const std::function<bool(std::int64_t row, const std::vector<bool>& columns)>& visit);

}  // namespace tarnlow
