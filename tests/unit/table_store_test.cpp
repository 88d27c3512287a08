#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/table_store.h"

namespace tarnlow {
namespace {

std::vector<std::string> row_of(const TableStore& table, std::int64_t row) {
  std::vector<std::string> cells;
  for (int column = 0; column < table.column_count(); ++column) cells.emplace_back(table.cell(row, column));
  return cells;
}

TEST(TableStore, CellsSetInAnyOrderReadBackAsSet) {
  TableStore table;
  for (const char* title : {"[ID]", "a", "b"}) table.add_column(title);
  const std::string long_cell(300, 'x');  // longer than one length byte
  const std::string_view first[] = {"1", long_cell, "tail"};
  table.add_row(first);
  table.add_row();
  table.set_cell(1, 2, "later");
  table.set_cell(0, 1, "short");  // rewrites a row that is no longer the last
  table.set_cell(1, 0, "2");
  table.set_cell(1, 3, "no such column");
  table.set_cell(7, 0, "no such row");

  EXPECT_EQ(table.row_count(), 2);
  EXPECT_EQ(row_of(table, 0), (std::vector<std::string>{"1", "short", "tail"}));
  EXPECT_EQ(row_of(table, 1), (std::vector<std::string>{"2", "", "later"}));
  EXPECT_EQ(table.cell(1, 3), "");
}

TEST(TableStore, CellsBeyondTheColumnsAreNotKeptAndDeletionShiftsLeft) {
  TableStore table;
  table.add_column("[ID]");
  table.add_column("a");
  const std::string_view cells[] = {"1", "x", "extra"};
  table.add_row(cells);
  table.add_column("b");
  EXPECT_EQ(row_of(table, 0), (std::vector<std::string>{"1", "x", ""}));

  table.set_column_width(2, 0);
  table.delete_column(1);
  EXPECT_EQ(table.column_count(), 2);
  EXPECT_EQ(table.column_title(1), "b");
  EXPECT_EQ(table.column_width(1), 0);
  EXPECT_EQ(row_of(table, 0), (std::vector<std::string>{"1", ""}));
  EXPECT_EQ(table.column_width(table.add_column("c")), TableStore::kNewColumnWidth);

  table.clear_rows();
  EXPECT_EQ(table.row_count(), 0);
  EXPECT_EQ(table.column_count(), 3);
}

}  // namespace
}  // namespace tarnlow
