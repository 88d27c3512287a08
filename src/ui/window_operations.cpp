#include "ui/window_operations.h"

#include <cassert>
#include <string>
#include <utility>

namespace tarnlow {

namespace detail {
thread_local bool is_window_thread = false;
std::int64_t next_dispatch_ms = 0;
}  // namespace detail

namespace {
WindowToolkit* installed_toolkit = nullptr;
}  // namespace

void install_toolkit(WindowToolkit* toolkit) {
  installed_toolkit = toolkit;
  detail::is_window_thread = toolkit != nullptr;
  detail::next_dispatch_ms = 0;
}

WindowToolkit& toolkit() {
  assert(installed_toolkit != nullptr);
  return *installed_toolkit;
}

bool on_window_thread() { return detail::is_window_thread; }

void set_caption(Control control, std::string_view text) { toolkit().set_caption(control, text); }
std::string get_text(Control control) { return toolkit().get_text(control); }

void set_enabled(Control control, bool enabled) {
  if (on_window_thread()) {
    toolkit().set_enabled(control, enabled);
    return;
  }
  toolkit().post_to_window_thread([control, enabled] { toolkit().set_enabled(control, enabled); });
}

void set_checked(Control control, bool checked) { toolkit().set_checked(control, checked); }
bool is_checked(Control control) { return toolkit().is_checked(control); }
void set_current_tab(int index) { toolkit().set_current_tab(index); }
void set_progress(ProgressField field, int value) { toolkit().set_progress(field, value); }
void set_timer_period(Control timer, int period_ms) { toolkit().set_timer_period(timer, period_ms); }

void set_status_text(int part, std::string_view text) {
  if (on_window_thread()) {
    toolkit().set_status_text(part, text);
    return;
  }
  toolkit().post_to_window_thread(
      [part, owned = std::string(text)] { toolkit().set_status_text(part, owned); });
}

void list_clear_rows() { toolkit().list_clear_rows(); }
std::int64_t list_row_count() { return toolkit().list_row_count(); }
int list_column_count() { return toolkit().list_column_count(); }
void list_delete_column(int column) { toolkit().list_delete_column(column); }
std::string list_column_title(int column) { return toolkit().list_column_title(column); }
int list_add_column(std::string_view title) { return toolkit().list_add_column(title); }
void list_set_column_width(int column, int pixels) { toolkit().list_set_column_width(column, pixels); }
std::int64_t list_add_row() { return toolkit().list_add_row(); }
std::int64_t list_add_row_with_cells(std::span<const std::string_view> cells) {
  return toolkit().list_add_row_with_cells(cells);
}
void list_add_rows_from(const std::shared_ptr<RowSource>& source, std::span<const std::int64_t> keys) {
  toolkit().list_add_rows_from(source, keys);
}
void list_set_cell(std::int64_t row, int column, std::string_view text) {
  toolkit().list_set_cell(row, column, text);
}
std::string list_get_cell(std::int64_t row, int column) { return toolkit().list_get_cell(row, column); }
void list_get_row(std::int64_t row, std::vector<std::string_view>& cells) {
  toolkit().list_get_row(row, cells);
}

void combo_clear(Control combo) { toolkit().combo_clear(combo); }
void combo_add_item(Control combo, std::string_view text) { toolkit().combo_add_item(combo, text); }
int combo_selected_index(Control combo) { return toolkit().combo_selected_index(combo); }
void combo_select(Control combo, int index) { toolkit().combo_select(combo, index); }
std::string combo_item_text(Control combo, int index) { return toolkit().combo_item_text(combo, index); }

MessageResult show_message(std::string_view text, MessageButtons buttons) {
  return toolkit().show_message(text, buttons);
}
std::string choose_open_file(std::string_view filter, std::string_view initial_folder) {
  return toolkit().choose_open_file(filter, initial_folder);
}
void add_tooltip(Control control, std::string_view text, TooltipShape shape, TooltipPlacement placement) {
  toolkit().add_tooltip(control, text, shape, placement);
}

void delay_with_events(int milliseconds) { toolkit().delay_with_events(milliseconds); }
void call_later(int milliseconds, std::function<void()> procedure) {
  toolkit().call_later(milliseconds, std::move(procedure));
}
std::thread start_thread(std::function<void()> procedure) {
  return toolkit().start_thread(std::move(procedure));
}
std::int64_t uptime_ms() { return toolkit().uptime_ms(); }
LocalDateTime local_date_time() { return toolkit().local_date_time(); }
std::filesystem::path program_folder() { return toolkit().program_folder(); }
WindowHandle window_handle(Control control) { return toolkit().window_handle(control); }

}  // namespace tarnlow
