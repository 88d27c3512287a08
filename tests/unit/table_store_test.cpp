/*
 * Tests TableStore, whose rows are added either with their own cells through add_row or as keys
 * into a shared RowSource through add_rows_from. Rows read back through cell and row_cells. A row
 * keeps only as many cells as there were columns when it was added, and missing cells read as
 * empty. Deleting a column shifts later titles, widths and cells one place left.
 */
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ui/table_store.h"

namespace tarnlow {
namespace {

// Reads column by column through cell(), so it also shows what cell returns past a row's stored
// cells.
std::vector<std::string> row_of(const TableStore& table, std::int64_t row) {
  std::vector<std::string> cells;
  for (int column = 0; column < table.column_count(); ++column) cells.emplace_back(table.cell(row, column));
  return cells;
}

TEST(TableStore, RowsReadBackAsAdded) {
  TableStore table;
  for (const char* title : {"[ID]", "a", "b"}) table.add_column(title);
  const std::string long_cell(300, 'x');  // longer than one length byte
  const std::string_view first[] = {"1", long_cell, "tail"};
  const std::string_view second[] = {"2", ""};
  const std::string_view third[] = {"3", "", "after an empty cell"};
  table.add_row(first);
  table.add_row(second);
  // An empty span adds a row with no cells, which reads back as all empty.
  table.add_row({});
  table.add_row(third);

  EXPECT_EQ(table.row_count(), 4);
  EXPECT_EQ(row_of(table, 0), (std::vector<std::string>{"1", long_cell, "tail"}));
  EXPECT_EQ(row_of(table, 1), (std::vector<std::string>{"2", "", ""}));
  EXPECT_EQ(row_of(table, 2), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(row_of(table, 3), (std::vector<std::string>{"3", "", "after an empty cell"}));
  std::vector<std::string_view> cells;
  table.row_cells(0, cells);
  EXPECT_EQ(std::vector<std::string>(cells.begin(), cells.end()), row_of(table, 0));
  EXPECT_EQ(table.cell(0, 3), "");
  // Both a column and a row past the end read as empty rather than failing.
  EXPECT_EQ(table.cell(4, 0), "");
}

TEST(TableStore, CellsBeyondTheColumnsAreNotKeptAndDeletionShiftsLeft) {
  TableStore table;
  table.add_column("[ID]");
  table.add_column("a");
  const std::string_view cells[] = {"1", "x", "extra"};
  table.add_row(cells);
  // Row 0 was added with two columns, so "extra" was dropped and the new column b reads empty for
  // it.
  table.add_column("b");
  EXPECT_EQ(row_of(table, 0), (std::vector<std::string>{"1", "x", ""}));

  // The width 0 set on b at index 2 must follow b to index 1 once column a is deleted.
  table.set_column_width(2, 0);
  table.delete_column(1);
  EXPECT_EQ(table.column_count(), 2);
  EXPECT_EQ(table.column_title(1), "b");
  EXPECT_EQ(table.column_width(1), 0);
  EXPECT_EQ(row_of(table, 0), (std::vector<std::string>{"1", ""}));
  // add_column returns the new column's index, so its default width can be checked directly.
  EXPECT_EQ(table.column_width(table.add_column("c")), TableStore::kNewColumnWidth);

  table.clear_rows();
  EXPECT_EQ(table.row_count(), 0);
  // clear_rows drops only rows, so the three columns [ID], b and c remain.
  EXPECT_EQ(table.column_count(), 3);
}

// Row k holds "k" and "v<k>", and one cell more than two columns need; it answers
// from one text it rewrites on every call, as a real source may.
class CountingSource final : public RowSource {
 public:
  // For key 12 the text is "12v12extra" and digits is 2. The views are "12", then "v12" (3 bytes
  // from index 2), then "extra" (from index 5). They point into text_, so they hold only until the
  // next call.
  std::span<const std::string_view> cells(std::int64_t key) override {
    ++calls;
    text_ = std::to_string(key) + "v" + std::to_string(key) + "extra";
    const std::size_t digits = std::to_string(key).size();
    views_ = {std::string_view(text_).substr(0, digits), std::string_view(text_).substr(digits, digits + 1),
              std::string_view(text_).substr(2 * digits + 1)};
    return views_;
  }
  std::span<const std::string_view> file_cells(std::int64_t key) override { return cells(key); }
  // The copy is a fresh source whose own count starts at 0.
  std::shared_ptr<RowSource> copy() const override { return std::make_shared<CountingSource>(); }
  int calls = 0;

 private:
  std::string text_;
  std::vector<std::string_view> views_;
};

TEST(TableStore, RowsFromASourceReadLikeRowsAddedWithTheirCells) {
  TableStore table;
  table.add_column("[ID]");
  table.add_column("a");
  const auto source = std::make_shared<CountingSource>();
  const std::string_view own[] = {"own", "row"};
  table.add_row(own);
  const std::int64_t first_keys[] = {7, 12};
  // Source rows interleave with the table's own rows in call order, and the keys need not be
  // consecutive.
  table.add_rows_from(source, first_keys);
  table.add_row(own);
  const std::int64_t more_keys[] = {3};
  table.add_rows_from(source, more_keys);
  table.add_column("b");  // rows added before it keep two cells, as add_row's do
  table.add_rows_from(source, more_keys);

  ASSERT_EQ(table.row_count(), 6);
  EXPECT_EQ(row_of(table, 0), (std::vector<std::string>{"own", "row", ""}));
  EXPECT_EQ(row_of(table, 1), (std::vector<std::string>{"7", "v7", ""}));
  EXPECT_EQ(row_of(table, 2), (std::vector<std::string>{"12", "v12", ""}));
  EXPECT_EQ(row_of(table, 3), (std::vector<std::string>{"own", "row", ""}));
  EXPECT_EQ(row_of(table, 4), (std::vector<std::string>{"3", "v3", ""}));
  EXPECT_EQ(row_of(table, 5), (std::vector<std::string>{"3", "v3", "extra"}));
  std::vector<std::string_view> cells;
  table.row_cells(2, cells);
  EXPECT_EQ(std::vector<std::string>(cells.begin(), cells.end()), (std::vector<std::string>{"12", "v12", ""}));

  // Deleting a column makes the rows' texts the table's own.
  table.delete_column(0);
  // Reset here, so the check below proves that no read reaches the source.
  source->calls = 0;
  EXPECT_EQ(row_of(table, 1), (std::vector<std::string>{"v7", ""}));
  EXPECT_EQ(row_of(table, 5), (std::vector<std::string>{"v3", "extra"}));
  EXPECT_EQ(source->calls, 0);

  table.clear_rows();
  table.add_rows_from(source, first_keys);
  // After clear_rows the rows start again at 0, so row 1 is key 12 once more. With two columns
  // left, "extra" is not kept.
  EXPECT_EQ(row_of(table, 1), (std::vector<std::string>{"12", "v12"}));
}

}  // namespace
}  // namespace tarnlow
