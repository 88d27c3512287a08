/*
 * Visits a multi-range selection row by row: range edges cut the rows into bands, each band's
 * column flags are built once, then every row of the band is visited.
 */
#include "ui/cell_selection.h"

#include <algorithm>

namespace tarnlow {

void for_each_selected_row(const TableStore& table, std::span<const CellRange> selection,
                           const std::function<bool(std::int64_t row, const std::vector<bool>& columns)>& visit) {
  std::vector<std::int64_t> edges;
  for (const CellRange& range : selection) {
    if (range.top_row > range.bottom_row || range.left_column > range.right_column) continue;
    edges.push_back(range.top_row);
    // bottom_row + 1 is where a range stops: ranges over rows 2–4 and 3–7 give edges 2, 3, 5, 8
    // and bands [2,3), [3,5), [5,8).
    edges.push_back(range.bottom_row + 1);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

  std::vector<bool> selected_columns;
  for (std::size_t band = 0; band + 1 < edges.size(); ++band) {
    const std::int64_t top = std::max<std::int64_t>(edges[band], 0);
    const std::int64_t end = std::min(edges[band + 1], table.row_count());
    selected_columns.assign(static_cast<std::size_t>(table.column_count()), false);
    bool any = false;
    for (const CellRange& range : selection) {
      // A range covers a whole band exactly when it covers the band's first row, because no edge
      // falls inside a band.
      if (range.top_row > edges[band] || range.bottom_row < edges[band]) continue;
      for (int column = std::max(range.left_column, 0); column <= range.right_column && column < table.column_count();
           ++column) {
        selected_columns[static_cast<std::size_t>(column)] = true;
        any = true;
      }
    }
    if (!any) continue;
    for (std::int64_t row = top; row < end; ++row) {
      if (!visit(row, selected_columns)) return;
    }
  }
}

}  // namespace tarnlow
