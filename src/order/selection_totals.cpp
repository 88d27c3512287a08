/*
 * Adds up the selected cells that read as bill numbers and shows their count, sum and mean in
 * status-bar part 0, or takes the totals away again. show_totals remembers what part 0 held before
 * the totals, and remove_totals puts that text back. A call that starts while an earlier count is
 * still dispatching events ends that earlier count, so only the latest selection writes the status
 * bar.
 */
#include "order/selection_totals.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/bill_number.h"
#include "base/decimal_sum.h"
#include "base/decimal_text.h"
#include "base/document_state.h"
#include "ui/window_operations.h"

namespace tarnlow {
namespace {

// A large selection is added up while events are dispatched every so many rows;
// a change of selection meanwhile starts a new count and ends this one.
constexpr std::int64_t kRowsBetweenDispatches = 4096;

void show_totals(const std::string& text) {
  DocumentState& doc = document();
  const std::string shown = status_text(0);
  // Only text that is not the totals themselves is remembered, so showing totals twice in a row
  // still keeps the text from before the first.
  if (shown != doc.selection_totals_shown) doc.status_under_selection_totals = shown;
  set_status_text(0, text);
  doc.selection_totals_shown = text;
}

void remove_totals() {
  DocumentState& doc = document();
  if (doc.selection_totals_shown.empty()) return;
  // The old text comes back only while part 0 still shows the totals; whatever else was written
  // there meanwhile stays.
  if (status_text(0) == doc.selection_totals_shown) set_status_text(0, doc.status_under_selection_totals);
  doc.selection_totals_shown.clear();
  doc.status_under_selection_totals.clear();
}

}  // namespace

void show_selection_totals() {
  // Each call takes the next number. A call that runs inside process_pending_events raises
  // latest_count, so the outer call sees the mismatch at its next check (row 4096, 8192, …) and
  // returns without touching the status bar.
  static std::uint64_t latest_count = 0;
  const std::uint64_t this_count = ++latest_count;
  const std::vector<CellRange> selection = list_selection();
  std::int64_t cells = 0;
  std::int64_t numbers = 0;
  DecimalSum sum;
  BillNumber number;
  std::vector<std::string_view> row_cells;
  std::int64_t rows_read = 0;
  bool replaced = false;
  for_each_selected_row(table_store(), selection, [&](std::int64_t row, const std::vector<bool>& columns) {
    if (++rows_read % kRowsBetweenDispatches == 0) {
      process_pending_events();
      if (latest_count != this_count) {
        replaced = true;
        return false;
      }
    }
    list_get_row(row, row_cells);
    for (std::size_t column = 0; column < columns.size(); ++column) {
      if (!columns[column]) continue;
      ++cells;
      // A row with fewer cells than the selected column still counts the cell, but not as a
      // number.
      if (column < row_cells.size() && read_bill_number(row_cells[column], number)) {
        ++numbers;
        sum.add(number);
      }
    }
    return true;
  });
  if (replaced) return;
  if (cells <= 1 || numbers == 0) {
    remove_totals();
    return;
  }
  const std::string total = sum.overflowed() ? kSumOverflowText : sum.text();
  // When mean_text gives no value, the overflow text is shown as the mean.
  const std::string mean = sum.mean_text(numbers).value_or(kSumOverflowText);
  show_totals("计数：" + decimal_text(numbers) + "  求和：" + total + "  平均：" + mean);
}

}  // namespace tarnlow
