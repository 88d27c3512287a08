#include "ui/copied_text.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace tarnlow {
namespace {

void append_cell(std::string& out, std::string_view cell) {
  const bool quoted = cell.find_first_of("\t\r\n") != std::string_view::npos || cell.starts_with('"');
  if (!quoted) {
    out.append(cell);
    return;
  }
  out.push_back('"');
  for (const char c : cell) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

}  // namespace

std::string copied_text(const TableStore& table, std::span<const CellRange> selection) {
  // The rows fall into bands between the ranges' top and bottom edges; within a
  // band every row has the same selected columns. A selection of a million rows is
  // one band, so the work is the text's, not the rows' times the ranges'.
  std::vector<std::int64_t> edges;
  for (const CellRange& range : selection) {
    if (range.top_row > range.bottom_row || range.left_column > range.right_column) continue;
    edges.push_back(range.top_row);
    edges.push_back(range.bottom_row + 1);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

  std::string out;
  bool first_row = true;
  std::vector<std::string_view> cells;
  std::vector<bool> selected_columns;
  for (std::size_t band = 0; band + 1 < edges.size(); ++band) {
    const std::int64_t top = std::max<std::int64_t>(edges[band], 0);
    const std::int64_t end = std::min(edges[band + 1], table.row_count());
    selected_columns.assign(static_cast<std::size_t>(table.column_count()), false);
    bool any = false;
    for (const CellRange& range : selection) {
      if (range.top_row > edges[band] || range.bottom_row < edges[band]) continue;
      for (int column = std::max(range.left_column, 0); column <= range.right_column && column < table.column_count();
           ++column) {
        selected_columns[static_cast<std::size_t>(column)] = true;
        any = true;
      }
    }
    if (!any) continue;
    for (std::int64_t row = top; row < end; ++row) {
      if (!first_row) out.push_back('\n');
      first_row = false;
      table.row_cells(row, cells);
      bool first_cell = true;
      for (std::size_t column = 0; column < selected_columns.size(); ++column) {
        if (!selected_columns[column]) continue;
        if (!first_cell) out.push_back('\t');
        first_cell = false;
        append_cell(out, column < cells.size() ? cells[column] : std::string_view());
      }
    }
  }
  return out;
}

}  // namespace tarnlow
