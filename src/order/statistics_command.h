#pragma once

namespace tarnlow {

// The header's context menu item "列统计" on a table column: works out the
// column's statistics for the rows the table stands for, off the window thread
// with progress, and shows them where they can be read and copied. "[ID]" has none.
void run_column_statistics(int column);

}  // namespace tarnlow
