#include "filter/row_filter.h"

#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/decimal_text.h"
#include "base/document_state.h"
#include "filter/filter_condition.h"
#include "filter/filter_operators.h"
#include "filter/filter_pass.h"
#include "filter/filter_result.h"
#include "filter/text_pattern.h"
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

// The condition the filter's controls give; nothing when the operator list names
// no operator.
std::optional<FilterCondition> condition_of_controls() {
  const std::optional<FilterOperator> op =
      operator_named(combo_item_text(Control::组合框_运算符, combo_selected_index(Control::组合框_运算符)));
  if (!op) return std::nullopt;
  const int field_index = combo_selected_index(Control::组合框_字段);
  return FilterCondition{
      .test = FieldTest(*op, get_text(Control::编辑框_值)),
      .field_index = field_index,
      .field_name = combo_item_text(Control::组合框_字段, field_index),
      .scope = is_checked(Control::选择框_所有字段) ? FieldScope::every_field : FieldScope::chosen_field,
      .syntax = is_checked(Control::选择框_正则) ? ValueSyntax::regular_expression : ValueSyntax::plain_text,
      .letter_case = is_checked(Control::选择框_区分大小写) ? LetterCase::matched : LetterCase::ignored,
  };
}

std::optional<std::string> pattern_error_of_controls() {
  const std::optional<FilterCondition> condition = condition_of_controls();
  return condition ? pattern_error(*condition) : std::nullopt;
}

void report_pattern_error(const std::string& error) { show_message("正则表达式有误：" + error); }

// The filter result on view, when the table shows one of the loaded document.
std::shared_ptr<const FilterResult> result_on_view() {
  auto result = std::dynamic_pointer_cast<const FilterResult>(table_store().highlighter());
  return result != nullptr && result->lines() == document().all_lines.get() ? result : nullptr;
}

// The time and rate, and the conditions in force unless one field tested as
// typed is all there is: the boxes on view say as much.
std::string finished_report(std::span<const FilterCondition> conditions, std::int64_t rows_tested,
                            std::int64_t elapsed_ms) {
  std::string report = filter_report(rows_tested, elapsed_ms);
  if (conditions.size() > 1 || (conditions.size() == 1 && !is_plain_field_test(conditions.front()))) {
    report += " | " + conditions_text(conditions);
  }
  return report;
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
  // An expression RE2 rejects changes nothing: not the table, the buttons or the status.
  if (const std::optional<std::string> error = pattern_error_of_controls()) {
    report_pattern_error(*error);
    return;
  }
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
  // Within the result on view, the rows to test are its rows; otherwise every row.
  const std::shared_ptr<const FilterResult> narrowed =
      is_checked(Control::选择框_结果中筛选) ? result_on_view() : nullptr;
  claim_table();
  HugeArray<std::int64_t> result_rows = list_take_rows();
  process_pending_events();

  // The controls are read once: a choice changed while the pass runs must not
  // start a second pass into the same result.
  const std::optional<FilterCondition> condition = condition_of_controls();
  if (get_text(Control::编辑框_值).empty()) {
    show_message("请填写筛选值");
    set_progress(ProgressField::position, 0);
    return_to_idle();
    return;
  }
  if (const std::optional<std::string> error = condition ? pattern_error(*condition) : std::nullopt) {
    // Typed while the table was being emptied, after the click's check.
    report_pattern_error(*error);
    set_progress(ProgressField::position, 0);
    return_to_idle();
    return;
  }
  std::vector<FilterCondition> conditions;
  if (narrowed != nullptr) conditions.assign(narrowed->conditions().begin(), narrowed->conditions().end());
  if (condition) conditions.push_back(*condition);
  const auto result = std::make_shared<const FilterResult>(doc.all_lines, conditions);
  list_set_highlighter(result);
  const HugeArray<std::int64_t>* const rows_to_test = narrowed != nullptr ? &result_rows : nullptr;
  const FileReadStatus read =
      condition ? run_filter_pass(result->conditions().back(), rows_to_test) : FileReadStatus::ok;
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
  const std::int64_t rows_tested = rows_to_test != nullptr    ? static_cast<std::int64_t>(rows_to_test->size())
                                   : doc.all_lines != nullptr ? data_row_count(doc.all_lines->count(), doc.header_line)
                                                              : 0;
  set_status_text(0, finished_report(conditions, rows_tested, elapsed));
  show_message(std::string("筛选结束,共找到 ") + decimal_text(list_row_count()) + " 个结果");
  set_progress(ProgressField::position, 0);
}

void handle_progress_tick() {
  set_progress(ProgressField::position, static_cast<int>(document().filter_progress * 100));
}

}  // namespace tarnlow
