#pragma once

#include "base/row_order.h"

namespace tarnlow {

enum class SortDirection { ascending, descending };

// The column of the table (1 or more: "[ID]" does not sort) the rows are sorted
// by, and how.
struct ColumnSort {
  int column = 1;
  SortDirection direction = SortDirection::ascending;
  friend bool operator==(const ColumnSort&, const ColumnSort&) = default;
};

// The data rows of a whole document in the order a sort gave them: position p
// shows data row order[p] + 1.
struct SortedRows {
  ColumnSort sort;
  RowOrder order;
};

}  // namespace tarnlow
