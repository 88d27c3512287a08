/*
 * Tests TableStore with rows taken from sources, using a ListSource of string rows and a
 * CountingSource that counts its reads. It checks that each row keeps the cells of the columns
 * present when it was added. It also checks that deleting a column shifts titles, widths and cells
 * left, that clear_rows keeps the columns, and that a Reader leaves the table's own source unread.
 */
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "shared/list_source.h"
#include "ui/table_store.h"

namespace tarnlow {
namespace {

// Cells a row lacks come back empty from cell(), so every row yields column_count() strings.
std::vector<std::string> row_of(const TableStore& table, std::int64_t row) {
  std::vector<std::string> cells;
  for (int column = 0; column < table.column_count(); ++column) cells.emplace_back(table.cell(row, column));
  return cells;
}

// Row k holds "k" and "v<k>", and one cell more than two columns need; it answers
// from one text it rewrites on every call, as a real source may.
class CountingSource final : public RowSource {
 public:
  // Key 3 gives "3v3extra", viewed as "3", "v3" and "extra". Each call rewrites text_ and views_,
  // which spoils the span returned before.
  std::span<const std::string_view> cells(std::int64_t key) override {
    ++calls;
    text_ = std::to_string(key) + "v" + std::to_string(key) + "extra";
    const std::size_t digits = std::to_string(key).size();
    views_ = {std::string_view(text_).substr(0, digits), std::string_view(text_).substr(digits, digits + 1),
              std::string_view(text_).substr(2 * digits + 1)};
    return views_;
  }
  std::span<const std::string_view> file_cells(std::int64_t key) override { return cells(key); }
  // A copy starts its own count at 0, so reads through it leave this source's calls unchanged.
  std::shared_ptr<RowSource> copy() const override { return std::make_shared<CountingSource>(); }
  int calls = 0;

 private:
  std::string text_;
  std::vector<std::string_view> views_;
};

TEST(TableStore, RowsShowTheirSourcesCellsOnePerColumn) {
  TableStore table;
  for (const char* title : {"[ID]", "a", "b"}) table.add_column(title);
  const std::string long_cell(300, 'x');
  // Row 3 has four cells for three columns, so "beyond the columns" is dropped, and the empty row
  // reads as three empty cells.
  const auto source = std::make_shared<ListSource>(std::vector<std::vector<std::string>>{
      {"1", long_cell, "tail"}, {"2", ""}, {}, {"3", "", "after an empty cell", "beyond the columns"}});
  const std::int64_t keys[] = {0, 1, 2, 3};
  // add_rows_from reports a BufferStatus, which must be ok before the rows are read.
  ASSERT_EQ(table.add_rows_from(source, keys), BufferStatus::ok);

  EXPECT_EQ(table.row_count(), 4);
  EXPECT_EQ(row_of(table, 0), (std::vector<std::string>{"1", long_cell, "tail"}));
  EXPECT_EQ(row_of(table, 1), (std::vector<std::string>{"2", "", ""}));
  EXPECT_EQ(row_of(table, 2), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(row_of(table, 3), (std::vector<std::string>{"3", "", "after an empty cell"}));
  std::vector<std::string_view> cells;
  table.row_cells(0, cells);
  EXPECT_EQ(std::vector<std::string>(cells.begin(), cells.end()), row_of(table, 0));
  EXPECT_EQ(table.cell(0, 3), "");
  EXPECT_EQ(table.cell(4, 0), "");
}

TEST(TableStore, RowsKeepTheCellsOfTheColumnsThereWereAndShiftLeftOnDeletion) {
  TableStore table;
  table.add_column("[ID]");
  table.add_column("a");
  const auto source = std::make_shared<CountingSource>();
  const std::int64_t first_keys[] = {7, 12};
  ASSERT_EQ(table.add_rows_from(source, first_keys), BufferStatus::ok);
  table.add_column("b");  // rows added before it keep two cells
  const std::int64_t more_keys[] = {3};
  ASSERT_EQ(table.add_rows_from(source, more_keys), BufferStatus::ok);

  ASSERT_EQ(table.row_count(), 3);
  EXPECT_EQ(row_of(table, 0), (std::vector<std::string>{"7", "v7", ""}));
  EXPECT_EQ(row_of(table, 1), (std::vector<std::string>{"12", "v12", ""}));
  // Only the row added after b existed keeps "extra".
  EXPECT_EQ(row_of(table, 2), (std::vector<std::string>{"3", "v3", "extra"}));

  table.set_column_width(2, 0);
  // Deleting column 0 moves a to index 0 and moves b, with its width of 0, to index 1.
  table.delete_column(0);
  EXPECT_EQ(table.column_count(), 2);
  EXPECT_EQ(table.column_title(0), "a");
  EXPECT_EQ(table.column_width(1), 0);
  EXPECT_EQ(row_of(table, 1), (std::vector<std::string>{"v12", ""}));
  EXPECT_EQ(row_of(table, 2), (std::vector<std::string>{"v3", "extra"}));
  table.delete_column(1);
  // After a second deletion only column a is left, so each row shows just its v cell.
  EXPECT_EQ(row_of(table, 2), (std::vector<std::string>{"v3"}));
  // A new column is 50 pixels wide until its width is set.
  EXPECT_EQ(table.column_width(table.add_column("c")), 50);

  table.clear_rows();
  EXPECT_EQ(table.row_count(), 0);
  EXPECT_EQ(table.column_count(), 2);
  // After c is added there are two columns again, so a re-added row keeps two cells and "extra" is
  // dropped.
  ASSERT_EQ(table.add_rows_from(source, first_keys), BufferStatus::ok);
  EXPECT_EQ(row_of(table, 1), (std::vector<std::string>{"12", "v12"}));
}

// A reader on another thread reads through copies of the sources, so the window
// thread's own source is never read from two threads at once.
TEST(TableStore, AReaderReadsThroughCopiesOfTheSources) {
  TableStore table;
  table.add_column("[ID]");
  table.add_column("a");
  const auto source = std::make_shared<CountingSource>();
  const std::int64_t keys[] = {1, 2, 3};
  ASSERT_EQ(table.add_rows_from(source, keys), BufferStatus::ok);
  TableStore::Reader reader(table);
  std::vector<std::string_view> cells;
  // Asks for the file_bytes form. For CountingSource, file_cells gives the same cells as cells,
  // and only two are kept for the two columns.
  reader.row_cells(2, cells, TableStore::CellForm::file_bytes);
  EXPECT_EQ(std::vector<std::string>(cells.begin(), cells.end()), (std::vector<std::string>{"3", "v3"}));
  EXPECT_EQ(source->calls, 0);
  // Reading through the copies still reports ok.
  EXPECT_EQ(reader.read_status(), FileReadStatus::ok);
}

}  // namespace
}  // namespace tarnlow
