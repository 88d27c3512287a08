#pragma once

namespace tarnlow {

// What a list_* operation changed in the table, so that a toolkit showing it knows
// what to show again.
struct TableChange {
  enum class Kind {
    // Rows were added after the last one; nothing else changed.
    rows_appended,
    // No row is left; the columns stay.
    rows_cleared,
    // The same rows show in another order.
    rows_reordered,
    // A column was added or deleted, and with it a cell of every row.
    columns_changed,
    // The width of `column` was set.
    column_width_changed,
  };
  Kind kind;
  int column = -1;
};

}  // namespace tarnlow
