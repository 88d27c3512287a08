/*
 * Handles clicks on column headers. Each click moves a column through ascending, descending and
 * file order, and every sort runs as a SortJob through the column work runner. A filter's result
 * is reordered in the list itself, while a whole-document order is kept as sorted_rows and shown
 * from page 1. sort_being_made records a sort that is still running, so the next click steps on
 * from it rather than from the sort on show.
 */
#include "order/table_sort.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/document_state.h"
#include "order/column_work.h"
#include "order/row_sort.h"
#include "order/rows_on_view.h"
#include "table/document_failure.h"
#include "table/page_box.h"
#include "table/page_navigation.h"
#include "ui/window_operations.h"

namespace tarnlow {
namespace {

// Ascending, descending, then file order again; a click on another column starts
// over with ascending.
std::optional<ColumnSort> next_sort(const std::optional<ColumnSort>& sort, int column) {
  // For example, from {3, ascending}, a click on 3 gives {3, descending}, another click on 3 gives
  // file order, and a click on 5 gives {5, ascending}.
  if (!sort || sort->column != column) return ColumnSort{column, SortDirection::ascending};
  if (sort->direction == SortDirection::ascending) return ColumnSort{column, SortDirection::descending};
  return std::nullopt;
}

void show_in_file_order() {
  DocumentState& doc = document();
  doc.sort.reset();
  doc.sorted_rows.reset();
  show_sort_indicator(std::nullopt);
  // A filter's result is put back in file order by an empty row order; the whole document is shown
  // again from page 1 without sorted_rows.
  if (filter_result_on_view()) {
    list_set_row_order({});
  } else {
    show_page(PageNumber{1});
  }
}

class SortJob final : public ColumnJob {
 public:
  SortJob(ColumnRows rows, ColumnSort sort) : rows_(std::move(rows)), sort_(sort) {}

  void work(const std::atomic<bool>& stop) override {
    result_ = sort_rows(rows_, sort_.column, sort_.direction, stop, percent);
  }

  void finish() override {
    DocumentState& doc = document();
    switch (result_.outcome) {
      case SortOutcome::sorted: show_sorted(doc); break;
      case SortOutcome::out_of_memory:
        set_status_text(0, {});
        show_message("内存不足，无法排序！");
        break;
      case SortOutcome::unreadable: abandon_document(rows_.lines.get(), result_.read_status); break;
      case SortOutcome::stopped: break;
    }
  }

 private:
  void show_sorted(DocumentState& doc) {
    doc.sort = sort_;
    // chosen is set only when rows_on_view took the rows from a filter's result.
    if (rows_.chosen != nullptr) {
      list_set_row_order(std::move(result_.order));
    } else {
      doc.sorted_rows = std::make_shared<SortedRows>(SortedRows{sort_, std::move(result_.order)});
      show_page(PageNumber{1});
    }
    show_sort_indicator(sort_);
    set_status_text(0, "排序完毕,共耗时 " + seconds_taken(*this) + " 秒");
  }

  const ColumnRows rows_;
  const ColumnSort sort_;
  SortResult result_;
};

void start_sort(ColumnSort sort) {
  DocumentState& doc = document();
  const std::optional<ColumnRows> rows = rows_on_view();
  if (!rows) {
    show_message("内存不足，无法排序！");
    return;
  }
  // The whole document's order for another sort will not be shown again, and the
  // new one needs its memory.
  if (doc.sorted_rows != nullptr && doc.sorted_rows->sort != sort) doc.sorted_rows.reset();
  start_column_work(std::make_shared<SortJob>(*rows, sort), "正在排序，请稍候...");
  // While this sort runs, a click on the column steps on from it.
  doc.column_work.sort_being_made = sort;
}

}  // namespace

void click_column_header(int column) {
  DocumentState& doc = document();
  if (column < 1 || column >= list_column_count()) return;
  const std::optional<ColumnSort> being_made = doc.column_work.sort_being_made;
  // While a sort is being made, a click goes ahead even if column work is refused, because the
  // click stops that sort.
  if (!being_made && column_work_refused()) return;
  const std::optional<ColumnSort> next = next_sort(being_made ? being_made : doc.sort, column);
  // Any running work stops before the next sort starts or file order is shown.
  stop_column_work();
  if (next) {
    start_sort(*next);
  } else {
    show_in_file_order();
  }
}

void keep_sort_for_new_result() {
  const DocumentState& doc = document();
  // A result of one row or none is in every order already.
  if (doc.sort && filter_result_on_view() && list_row_count() > 1 && !main_window_closed() && !column_work_refused()) {
    // The new result is sorted by the sort already in force, so the indicator and the order keep
    // agreeing.
    start_sort(*doc.sort);
  }
}

}  // namespace tarnlow
