#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/decimal_text.h"
#include "base/document_state.h"
#include "program_fixture.h"
#include "test_files.h"
#include "ui/table_store.h"

namespace tarnlow::testing {
namespace {

class PagesWhileTheFileIsRead : public ProgramFixture {
 protected:
  PagesWhileTheFileIsRead() {
    // Every file below is read in slices, and the pages may grow after each.
    document().head_start_bytes = std::uint64_t{64} << 10;
    document().pages_grow_every_ms = 0;
  }

  void open(const std::filesystem::path& file) {
    window_.queue_dialog_answer(std::string(file.string()));
    window_.click_toolbar_button(0);
    ASSERT_TRUE(window_.wait_for_threads(std::chrono::seconds(120)));
  }

  // The cells of the table's rows on view, "[ID]" first.
  std::vector<std::vector<std::string>> shown_rows() {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string_view> cells;
    for (std::int64_t row = 0; row < table_store().row_count(); ++row) {
      table_store().row_cells(row, cells);
      rows.emplace_back(cells.begin(), cells.end());
    }
    return rows;
  }

  TemporaryFolder data_;
};

// "id,name" and then `rows` rows "N,name N", padded so that the file spans several
// of the scan's slices.
std::string numbered_file(int rows, std::string_view opening = {}) {
  std::string text = "id,name\n" + std::string(opening);
  for (int row = 1; row <= rows; ++row) {
    text += std::to_string(row) + ",name " + std::to_string(row) + std::string(30, '.') + "\n";
  }
  return text;
}

// What the table showed after one step of the load, while it was still loading.
struct Step {
  std::int64_t records = 0;
  std::string totals;
  // The last page's rows, each "[ID]", id and name: they must agree.
  std::vector<std::vector<std::string>> last_page;
};

TEST_F(PagesWhileTheFileIsRead, TotalsGrowAndTheNewPagesShowTheirRowsOnlyWhereTheWholeFileAgreesWithTheHead) {
  constexpr int kRows = 300'000;  // about 14 MB: four slices, read in one piece
  struct Case {
    const char* name;
    std::string content;
    bool grows;
  };
  // Lines enough to reach past the head, inside one quoted field.
  std::string quoted_lines;
  for (int line = 0; line < 5'000; ++line) quoted_lines += std::string(30, 'q') + "\n";
  const Case cases[] = {
      {"plain rows", numbered_file(kRows), true},
      // A quote opened in the head closes only past it: the head cut the file
      // otherwise, so its pages stay until the load ends.
      {"a quote the head leaves open", numbered_file(kRows, "0,\"late\n" + quoted_lines + "\"\n"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Step> steps;
    window_.watch_posted_calls([&] {
      const DocumentState& doc = document();
      if (doc.is_idle != 0) return;
      const std::int64_t records = doc.line_count;
      const std::string totals = window_.control(Control::标签_总页数).text;
      window_.click(Control::按钮_尾页);
      // The load may end while the click fills the page: the page on view then is
      // checked once the load is over.
      if (doc.is_idle == 0) steps.push_back({records, totals, shown_rows()});
    });
    open(data_.write("rows.csv", c.content));
    window_.watch_posted_calls(nullptr);

    const std::int64_t records = document().line_count;
    EXPECT_EQ(records, kRows + (c.grows ? 1 : 2));
    std::int64_t previous = 0;
    int grew = 0;
    for (const Step& step : steps) {
      EXPECT_GE(step.records, previous);
      EXPECT_LE(step.records, records);
      if (step.records > previous && previous > 0) ++grew;
      previous = step.records;
      EXPECT_NE(step.totals.find("共" + grouped_decimal_text(step.records - 1) + "行"), std::string::npos)
          << step.totals;
      ASSERT_FALSE(step.last_page.empty());
      EXPECT_EQ(step.last_page.back()[0], std::to_string(step.records - 1));
      for (const auto& row : step.last_page) {
        ASSERT_EQ(row.size(), 3U);
        if (!c.grows) continue;
        EXPECT_EQ(row[1], row[0]);
        EXPECT_EQ(row[2], "name " + row[0] + std::string(30, '.'));
      }
    }
    EXPECT_EQ(grew > 0, c.grows) << steps.size() << " steps";

    // The page on view after the load holds every row the whole file gives it,
    // though it was the last page of fewer records when the load ended.
    const std::int64_t page = std::stoll(window_.control(Control::编辑框_页码).text);
    const std::int64_t first_row = (page - 1) * 20 + 1;
    std::vector<std::string> expected_ids;
    for (std::int64_t row = first_row; row < first_row + 20 && row <= records - 1; ++row) {
      expected_ids.push_back(std::to_string(row));
    }
    std::vector<std::string> ids;
    for (const auto& row : shown_rows()) ids.push_back(row.at(0));
    EXPECT_EQ(ids, expected_ids) << "page " << page;
  }
}

}  // namespace
}  // namespace tarnlow::testing
