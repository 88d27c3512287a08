/*
 * Builds clipboard text for a selection: for_each_selected_row supplies the rows, and each
 * selected cell is written, quoted when it would otherwise split.
 */
#include "ui/copied_text.h"

#include <string_view>
#include <vector>

namespace tarnlow {
namespace {

void append_cell(std::string& out, std::string_view cell) {
  // A cell starting with a quote, such as "x, is quoted so that the paste does not read it as
  // already quoted: it becomes """x".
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
  std::string out;
  bool first_row = true;
  std::vector<std::string_view> cells;
  for_each_selected_row(table, selection, [&](std::int64_t row, const std::vector<bool>& selected_columns) {
    if (!first_row) out.push_back('\n');
    first_row = false;
    table.row_cells(row, cells);
    bool first_cell = true;
    for (std::size_t column = 0; column < selected_columns.size(); ++column) {
      if (!selected_columns[column]) continue;
      if (!first_cell) out.push_back('\t');
      first_cell = false;
      // A row shorter than the selected column still gives an empty cell, so that cell keeps its
      // place between TABs.
      append_cell(out, column < cells.size() ? cells[column] : std::string_view());
    }
    return true;
  });
  return out;
}

}  // namespace tarnlow
