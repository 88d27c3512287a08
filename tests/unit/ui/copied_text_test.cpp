/*
 * Checks copied_text, which turns selected cell ranges into text. Each row with a selected cell
 * becomes one line, in row order. The line holds that row's selected cells in column order, joined
 * by tabs, and cells shared by overlapping ranges count once.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "shared/list_source.h"
#include "ui/copied_text.h"

namespace tarnlow::testing {
namespace {

// Three columns, four rows: r0 ... r3, the last with cells that need quotes.
void fill_sample(TableStore& table) {
  for (std::string_view title : {"[ID]", "name", "note"}) table.add_column(title);
  std::vector<std::vector<std::string>> rows = {
      {"1", "a", "x"},
      {"2", "b", "y"},
      {"3", "c", ""},
      {"4", "tab\there", "\"quoted\" at the start"},
  };
  const std::vector<std::int64_t> keys = keys_of_every_row(rows.size());
  // A failing ASSERT_EQ here returns only from this helper; the calling test carries on.
  ASSERT_EQ(table.add_rows_from(std::make_shared<ListSource>(std::move(rows)), keys), BufferStatus::ok);
}

TEST(CopiedText, JoinsCellsByTabAndRowsByLineFeed) {
  TableStore table;
  fill_sample(table);
  struct Case {
    const char* name;
    std::vector<CellRange> selection;
    std::string text;
  };
  // Ranges read as first row, last row, first column, last column, so {0, 1, 0, 2} is rows 0-1 by
  // columns 0-2. Rows and columns past the table are dropped, so {2, 9, 2, 7} yields only row 2's
  // empty note and row 3's quoted one.
  const Case cases[] = {
      {"two whole rows", {{0, 1, 0, 2}}, "1\ta\tx\n2\tb\ty"},
      {"one cell", {{1, 1, 1, 1}}, "b"},
      {"rows apart, chosen bottom first", {{2, 2, 0, 2}, {0, 0, 0, 2}}, "1\ta\tx\n3\tc\t"},
      {"overlapping ranges count each cell once", {{0, 1, 0, 1}, {1, 2, 1, 2}}, "1\ta\n2\tb\ty\nc\t"},
      {"a different cell in each row", {{0, 0, 0, 0}, {1, 1, 2, 2}}, "1\ny"},
      {"an empty last cell", {{2, 2, 1, 2}}, "c\t"},
      {"a tab or a leading quote is quoted", {{3, 3, 1, 2}}, "\"tab\there\"\t\"\"\"quoted\"\" at the start\""},
      {"beyond the table's rows and columns", {{2, 9, 2, 7}}, "\n\"\"\"quoted\"\" at the start\""},
      {"nothing", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(copied_text(table, c.selection), c.text);
  }
}

TEST(CopiedText, QuotesLineEndsAndLeavesInnerQuotesAlone) {
  TableStore table;
  table.add_column("v");
  std::vector<std::vector<std::string>> rows = {{"line\nbreak"}, {"cr\rhere"}, {"say \"hi\""}};
  const std::vector<std::int64_t> keys = keys_of_every_row(rows.size());
  ASSERT_EQ(table.add_rows_from(std::make_shared<ListSource>(std::move(rows)), keys), BufferStatus::ok);
  const CellRange all{0, 2, 0, 0};
  // Cells holding a line feed or carriage return are quoted. The inner quotes of "say \"hi\"" stay
  // single because that cell is not quoted.
  EXPECT_EQ(copied_text(table, std::span(&all, 1)), "\"line\nbreak\"\n\"cr\rhere\"\nsay \"hi\"");
}

}  // namespace
}  // namespace tarnlow::testing
