#include "filter/row_filter.h"

#include <cmath>
#include <optional>
#include <string>

#include "base/decimal_text.h"
#include "base/document_state.h"
#include "filter/filter_operators.h"
#include "filter/filter_pass.h"
#include "table/document_failure.h"
#include "table/page_box.h"
#include "table/seven_buttons.h"
#include "table/table_claim.h"
#include "ui/window_operations.h"

namespace tarnlow {
namespace {

constexpr int kProgressTimerMs = 1000;

void return_to_idle() {
  set_timer_period(Control::时钟, 0);
  document().filter_active = 0;
  set_caption(Control::按钮_筛选, "筛选");
  set_seven_buttons(ButtonState::enabled);
}

}  // namespace

std::string filter_report(std::int64_t rows, std::int64_t elapsed_ms) {
  const std::int64_t rate = elapsed_ms > 0 && rows > 0
                                ? std::llround(static_cast<double>(rows) / static_cast<double>(elapsed_ms) * 1000.0)
                                : 0;
  return std::string("筛选完毕,共耗时 ") + decimal_text(elapsed_ms / 1000) + " 秒 | 引擎搜索效率 " +
         grouped_decimal_text(rate) + " 项/秒";
}

void handle_filter_click() {
  set_timer_period(Control::时钟, kProgressTimerMs);
  show_in_page_box({});
  run_filter();
}

void run_filter() {
  DocumentState& doc = document();
  doc.filter_active = 1;
  set_progress(ProgressField::maximum, 100);
  set_progress(ProgressField::minimum, 0);
  set_progress(ProgressField::position, 0);
  set_seven_buttons(ButtonState::disabled);
  set_caption(Control::按钮_筛选, "筛选中...");
  set_status_text(0, "正在搜索文档内容，请等待...");
  const std::int64_t started = uptime_ms();
  claim_table();
  list_clear_rows();
  process_pending_events();

  const int field_index = combo_selected_index(Control::组合框_字段);
  const std::string value = get_text(Control::编辑框_值);
  if (value.empty()) {
    show_message("请填写筛选值");
    set_progress(ProgressField::position, 0);
    return_to_idle();
    return;
  }
  // The operator is read once: a selection changed while the pass runs must not
  // start a second pass into the same result.
  const std::optional<FilterOperator> op =
      operator_named(combo_item_text(Control::组合框_运算符, combo_selected_index(Control::组合框_运算符)));
  const FileReadStatus read = op ? run_filter_pass(FieldTest(*op, value), field_index) : FileReadStatus::ok;
  if (read == FileReadStatus::out_of_memory) {
    // The rows found so far stay on view, and the status bar says the search
    // stopped short rather than that it still runs.
    set_progress(ProgressField::position, 0);
    return_to_idle();
    set_status_text(0, "筛选未完成：内存不足，表中为已找到的 " + grouped_decimal_text(list_row_count()) + " 个结果");
    show_message("内存不足，无法容纳全部筛选结果！");
    return;
  }
  if (read != FileReadStatus::ok) {
    set_progress(ProgressField::position, 0);
    return_to_idle();
    abandon_document(doc.all_lines.get(), read);
    return;
  }

  set_progress(ProgressField::position, 100);
  return_to_idle();
  const std::int64_t elapsed = uptime_ms() - started;
  set_status_text(0,
                  filter_report(doc.all_lines ? data_row_count(doc.all_lines->count(), doc.header_line) : 0, elapsed));
  show_message(std::string("筛选结束,共找到 ") + decimal_text(list_row_count()) + " 个结果");
  set_progress(ProgressField::position, 0);
}

void handle_progress_tick() {
  set_progress(ProgressField::position, static_cast<int>(document().filter_progress * 100));
}

}  // namespace tarnlow
