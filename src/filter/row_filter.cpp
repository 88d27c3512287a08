#include "filter/row_filter.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/document_state.h"
#include "app/number_text.h"
#include "filter/filter_operators.h"
#include "filter/row_matcher.h"
#include "loading/text_conversion.h"
#include "table/seven_buttons.h"
#include "table/table_claim.h"
#include "table/table_rows.h"
#include "ui/window_operations.h"

namespace tarnlow {
namespace {

constexpr int kProgressTimerMs = 1000;

void return_to_idle() {
  set_timer_period(Control::时钟, 0);
  document().filter_active = 0;
  set_caption(Control::按钮_筛选, ansi_text("筛选"));
  set_seven_buttons_enabled(true);
}

// Below this many lines a second thread costs more than it saves.
constexpr std::int64_t kLinesWorthAHelper = 50'000;

void append_result_row(std::int64_t row_number, std::string_view line_bytes) {
  DocumentState& doc = document();
  make_display_text(line_bytes, doc.current_line);
  append_table_row(row_number);
}

// Tests the lines [first, last] on another thread, so that the window thread can
// test the lines before them meanwhile. The matches come back in order.
class HelperPass {
 public:
  HelperPass(const FieldTest& test, int field_index, std::int64_t first, std::int64_t last)
      : thread_([this, &test, field_index, first, last] { run(test, field_index, first, last); }) {}
  ~HelperPass() { thread_.join(); }
  HelperPass(const HelperPass&) = delete;
  HelperPass& operator=(const HelperPass&) = delete;

  // Waits for the helper, dispatching events meanwhile, and hands over its matches.
  std::vector<std::int64_t> take_matches() {
    std::unique_lock lock(mutex_);
    while (!done_) {
      lock.unlock();
      process_pending_events();
      lock.lock();
      finished_.wait_for(lock, std::chrono::milliseconds(kDispatchSliceMs), [this] { return done_; });
    }
    return std::move(matches_);
  }

 private:
  void run(const FieldTest& test, int field_index, std::int64_t first, std::int64_t last) {
    const DocumentState& doc = document();
    RowMatcher matcher(test, field_index, doc.encoding_code);
    std::vector<std::int64_t> matches;
    for (std::int64_t i = first; i <= last; ++i) {
      if (matcher.matches(doc.all_lines.line(i + 1))) matches.push_back(i);
    }
    {
      std::lock_guard lock(mutex_);
      matches_ = std::move(matches);
      done_ = true;
    }
    finished_.notify_one();
  }

  std::mutex mutex_;
  std::condition_variable finished_;
  bool done_ = false;
  std::vector<std::int64_t> matches_;
  std::thread thread_;
};

// One pass over every data row of the loaded document (the one all_lines holds,
// also after a preview-only load). Lines with fewer fields than the chosen one do
// not match. The window thread tests the first part of the rows while a helper
// thread tests the rest; the matches are appended in file order either way.
void filter_pass(const FieldTest& test, int field_index) {
  DocumentState& doc = document();
  const std::int64_t lines = doc.all_lines.size();
  const std::int64_t data_rows = lines - 1;
  if (data_rows <= 0) return;
  const std::int64_t own_rows = data_rows >= kLinesWorthAHelper ? data_rows / 2 : data_rows;
  std::optional<HelperPass> helper;
  if (own_rows < data_rows) helper.emplace(test, field_index, own_rows + 1, data_rows);

  RowMatcher matcher(test, field_index, doc.encoding_code);
  for (std::int64_t i = 1; i <= own_rows; ++i) {
    doc.filter_progress = static_cast<double>(i) / static_cast<double>(lines);
    const std::string_view line = doc.all_lines.line(i + 1);
    if (matcher.matches(line)) append_result_row(i, line);
    process_pending_events();
  }
  if (!helper) return;
  for (const std::int64_t i : helper->take_matches()) {
    doc.filter_progress = static_cast<double>(i) / static_cast<double>(lines);
    append_result_row(i, doc.all_lines.line(i + 1));
    process_pending_events();
  }
  doc.filter_progress = static_cast<double>(data_rows) / static_cast<double>(lines);
}

std::string rate_text(std::int64_t rows, std::int64_t elapsed_ms) {
  if (elapsed_ms <= 0 || rows <= 0) return "0";
  return grouped_decimal_text(std::llround(static_cast<double>(rows) / static_cast<double>(elapsed_ms) * 1000.0));
}

}  // namespace

void handle_filter_click() {
  set_timer_period(Control::时钟, kProgressTimerMs);
  set_caption(Control::编辑框_页码, {});
  run_filter();
}

void run_filter() {
  DocumentState& doc = document();
  doc.filter_active = 1;
  set_progress(ProgressField::maximum, 100);
  set_progress(ProgressField::minimum, 0);
  set_progress(ProgressField::position, 0);
  set_seven_buttons_enabled(false);
  set_caption(Control::按钮_筛选, ansi_text("筛选中..."));
  set_status_text(0, ansi_text("正在搜索文档内容，请等待..."));
  const std::int64_t started = uptime_ms();
  claim_table();
  list_clear_rows();
  process_pending_events();

  const int field_index = combo_selected_index(Control::组合框_字段);
  const std::string value = get_text(Control::编辑框_值);
  if (value.empty()) {
    show_message(ansi_text("请填写筛选值"));
    set_progress(ProgressField::position, 0);
    return_to_idle();
    return;
  }
  // The operator is read once: a selection changed while the pass runs must not
  // start a second pass into the same result.
  const std::optional<FilterOperator> op =
      operator_named(combo_item_text(Control::组合框_运算符, combo_selected_index(Control::组合框_运算符)));
  if (op) filter_pass(FieldTest(*op, value), field_index);

  set_progress(ProgressField::position, 100);
  return_to_idle();
  const std::int64_t elapsed = uptime_ms() - started;
  set_status_text(0, ansi_text("筛选完毕,共耗时 ") + decimal_text(elapsed / 1000) + ansi_text(" 秒 | 引擎搜索效率 ") +
                         rate_text(doc.all_lines.size() - 1, elapsed) + ansi_text(" 项/秒"));
  show_message(ansi_text("筛选结束,共找到 ") + decimal_text(list_row_count()) + ansi_text(" 个结果"));
  set_progress(ProgressField::position, 0);
}

void handle_progress_tick() {
  set_progress(ProgressField::position, static_cast<int>(document().filter_progress * 100));
}

}  // namespace tarnlow
