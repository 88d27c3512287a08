/*
 * Carries each free operation of the seam to the installed WindowToolkit and keeps the table in a
 * TableStore owned here. Most calls go through window(), which asserts the window thread; the
 * list_* calls change the store first and then tell the toolkit what changed, so it reads an
 * up-to-date store. post_to_window_thread and dispatch_until share a condition variable so that a
 * waiter dispatches as soon as work is posted.
 */
#include "ui/window_operations.h"

#include <cassert>
#include <memory>
#include <string>
#include <utility>

namespace tarnlow {

namespace detail {
thread_local bool is_window_thread = false;
// Zero makes the next process_pending_events dispatch at once.
std::int64_t next_dispatch_ms = 0;
}  // namespace detail

namespace {

// Null until install_toolkit; toolkit() asserts it is set.
WindowToolkit* installed_toolkit = nullptr;
std::unique_ptr<TableStore> installed_table;

// Notified by every post_to_window_thread; only dispatch_until(done) waits on it.
std::mutex posted_mutex;
std::condition_variable work_posted;

// The window's state belongs to the window thread: a call from any other thread
// must go through post_to_window_thread.
WindowToolkit& window() {
  assert(on_window_thread());
  return toolkit();
}

TableStore& table() {
  assert(on_window_thread() && installed_table != nullptr);
  return *installed_table;
}

// Goes through toolkit(), not window(): each caller has already made the thread check through
// table().
void table_changed(TableChange::Kind kind, int column = -1) { toolkit().table_changed({kind, column}); }

}  // namespace

void install_toolkit(WindowToolkit* toolkit) {
  installed_toolkit = toolkit;
  // Each install starts an empty table; uninstalling frees it, and every view of its cells with
  // it.
  installed_table = toolkit != nullptr ? std::make_unique<TableStore>() : nullptr;
  // The flag is thread_local, so only the calling thread becomes the window thread, and
  // uninstalling clears it there only.
  detail::is_window_thread = toolkit != nullptr;
  detail::next_dispatch_ms = 0;
}

WindowToolkit& toolkit() {
  assert(installed_toolkit != nullptr);
  return *installed_toolkit;
}

bool on_window_thread() { return detail::is_window_thread; }

const TableStore& table_store() { return table(); }

void set_caption(Control control, std::string_view text) { window().set_caption(control, text); }
std::string get_text(Control control) { return window().get_text(control); }
void set_enabled(Control control, bool enabled) { window().set_enabled(control, enabled); }
bool is_enabled(Control control) { return window().is_enabled(control); }
void set_checked(Control control, bool checked) { window().set_checked(control, checked); }
bool is_checked(Control control) { return window().is_checked(control); }
void set_current_tab(int index) { window().set_current_tab(index); }
void set_progress(ProgressField field, int value) { window().set_progress(field, value); }
void set_timer_period(Control timer, int period_ms) { window().set_timer_period(timer, period_ms); }
void set_status_text(int part, std::string_view text) { window().set_status_text(part, text); }
std::string status_text(int part) { return window().status_text(part); }

void list_clear_rows() { static_cast<void>(list_take_rows()); }

HugeArray<std::int64_t> list_take_rows() {
  HugeArray<std::int64_t> keys = table().take_rows();
  // The store is emptied before the toolkit hears rows_cleared, so it reads zero rows when it
  // shows the table again.
  table_changed(TableChange::Kind::rows_cleared);
  return keys;
}

// No change is reported: the highlighter is set while there are no rows, and the toolkit learns of
// it with the rows appended next.
void list_set_highlighter(std::shared_ptr<const CellHighlighter> highlighter) {
  table().set_highlighter(std::move(highlighter));
}

std::int64_t list_row_count() { return table().row_count(); }
int list_column_count() { return table().column_count(); }

void list_delete_column(int column) {
  table().delete_column(column);
  table_changed(TableChange::Kind::columns_changed);
}

std::string list_column_title(int column) { return table().column_title(column); }

int list_add_column(std::string_view title) {
  const int column = table().add_column(title);
  table_changed(TableChange::Kind::columns_changed);
  return column;
}

void list_set_column_width(int column, int pixels) {
  table().set_column_width(column, pixels);
  table_changed(TableChange::Kind::column_width_changed, column);
}

BufferStatus list_add_rows_from(const std::shared_ptr<RowSource>& source, std::span<const std::int64_t> keys) {
  const BufferStatus status = table().add_rows_from(source, keys);
  // A failed append added no row, so there is nothing to report.
  if (status == BufferStatus::ok) table_changed(TableChange::Kind::rows_appended);
  return status;
}

void list_get_row(std::int64_t row, std::vector<std::string_view>& cells, TableStore::CellForm form) {
  table().row_cells(row, cells, form);
}

void list_set_row_order(RowOrder order) {
  table().set_row_order(std::move(order));
  table_changed(TableChange::Kind::rows_reordered);
}

std::vector<CellRange> list_selection() { return window().list_selection(); }
void show_sort_indicator(std::optional<ColumnSort> sort) { window().show_sort_indicator(sort); }
void show_column_statistics(const ColumnStatisticsReport& report) { window().show_column_statistics(report); }

void combo_clear(Control combo) { window().combo_clear(combo); }
void combo_add_item(Control combo, std::string_view text) { window().combo_add_item(combo, text); }
int combo_selected_index(Control combo) { return window().combo_selected_index(combo); }
void combo_select(Control combo, int index) { window().combo_select(combo, index); }
std::string combo_item_text(Control combo, int index) { return window().combo_item_text(combo, index); }

MessageResult show_message(std::string_view text, MessageButtons buttons) {
  // Work that ends after the window closed (a filter pass the close fell into, say)
  // has nobody to tell: its message would stand alone on the desktop. It answers as
  // a box closed unanswered does.
  if (window().main_window_closed()) return MessageResult::cancel;
  return window().show_message(text, buttons);
}
bool main_window_closed() { return window().main_window_closed(); }
std::string choose_open_file(std::string_view filter, std::string_view initial_folder) {
  return window().choose_open_file(filter, initial_folder);
}
void add_tooltip(Control control, std::string_view text, TooltipShape shape, TooltipPlacement placement) {
  window().add_tooltip(control, text, shape, placement);
}

void call_later(int milliseconds, std::function<void()> procedure) {
  window().call_later(milliseconds, std::move(procedure));
}
void post_to_window_thread(std::function<void()> procedure) {
  // This uses toolkit(), which checks no thread, because it is called from other threads;
  // notify_all runs without posted_mutex held.
  toolkit().post_to_window_thread(std::move(procedure));
  work_posted.notify_all();
}

void dispatch_until(const std::function<bool()>& done) {
  // The template holds the lock only while it checks done() and releases it around each dispatch
  // and while waiting.
  std::unique_lock lock(posted_mutex);
  dispatch_until(lock, work_posted, done);
}
// window() makes starting a thread itself a window-thread call.
std::thread start_thread(std::function<void()> procedure) { return window().start_thread(std::move(procedure)); }
// toolkit() rather than window(): the clock may be read from any thread.
std::int64_t uptime_ms() { return toolkit().uptime_ms(); }
LocalDateTime local_date_time() { return window().local_date_time(); }
std::filesystem::path program_folder() { return window().program_folder(); }
WindowHandle window_handle(Control control) { return window().window_handle(control); }
void accept_dropped_files(WindowHandle window_of_drops, bool accept) {
  window().accept_dropped_files(window_of_drops, accept);
}
WindowMessageInterceptor* set_message_interceptor(WindowHandle window_of_drops, WindowMessageInterceptor* interceptor) {
  return window().set_message_interceptor(window_of_drops, interceptor);
}

}  // namespace tarnlow
