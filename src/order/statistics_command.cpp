/*
 * Runs the column-statistics command. run_column_statistics checks the column, takes the rows the
 * table stands for and hands a StatisticsJob to the column work runner. work fills result_ from
 * column_statistics, using the job's percent and stop flag. finish then shows the report, a memory
 * message or the document's abandonment, depending on the outcome.
 */
#include "order/statistics_command.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "order/column_statistics.h"
#include "order/column_work.h"
#include "order/rows_on_view.h"
#include "table/document_failure.h"
#include "ui/window_operations.h"

namespace tarnlow {
namespace {

class StatisticsJob final : public ColumnJob {
 public:
  StatisticsJob(ColumnRows rows, int column, std::string title)
      : rows_(std::move(rows)), column_(column), title_(std::move(title)) {}

  // result_ is written only here, and finish reads it, so finish depends on work having run first.
  void work(const std::atomic<bool>& stop) override { result_ = column_statistics(rows_, column_, stop, percent); }

  void finish() override {
    switch (result_.outcome) {
      case StatisticsOutcome::done:
        // The report gets its column and title here, because column_statistics is not given them.
        result_.report.column = column_;
        result_.report.title = title_;
        set_status_text(0, "统计完毕,共耗时 " + seconds_taken(*this) + " 秒");
        show_column_statistics(result_.report);
        break;
      case StatisticsOutcome::out_of_memory:
        set_status_text(0, {});
        show_message("内存不足，无法统计！");
        break;
      case StatisticsOutcome::unreadable: abandon_document(rows_.lines.get(), result_.read_status); break;
      // A stopped job shows nothing, leaving the window as the stop left it.
      case StatisticsOutcome::stopped: break;
    }
  }

 private:
  const ColumnRows rows_;
  const int column_;
  const std::string title_;
  StatisticsResult result_;
};

}  // namespace

void run_column_statistics(int column) {
  // Column 0 and columns past the list's count are ignored, as is any request while column work is
  // refused.
  if (column < 1 || column >= list_column_count() || column_work_refused()) return;
  const std::optional<ColumnRows> rows = rows_on_view();
  if (!rows) {
    show_message("内存不足，无法统计！");
    return;
  }
  start_column_work(std::make_shared<StatisticsJob>(*rows, column, list_column_title(column)), "正在统计，请稍候...");
}

}  // namespace tarnlow
