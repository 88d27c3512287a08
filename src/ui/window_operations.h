#pragma once

// The seam between the program's logic and a window toolkit. The logic calls only
// the free functions below; a toolkit (Qt, or the in-memory one used by tests and
// tarnlow-script) implements WindowToolkit. All texts are UTF-8.
//
// The seam keeps the report-style table itself, in one TableStore: the list_*
// operations act on it, and the toolkit hears of each change through
// table_changed() and reads the rows back through table_store().
//
// NOTE: Every operation runs on the window thread (the thread that installed the
// toolkit), except post_to_window_thread, which is the one way in from another
// thread, and the uptime_ms clock, which touches no window.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <time.h>

#include "base/buffer_status.h"
#include "base/column_sort.h"
#include "ui/cell_selection.h"
#include "ui/column_statistics_report.h"
#include "ui/control.h"
#include "ui/row_source.h"
#include "ui/table_change.h"
#include "ui/table_store.h"

namespace tarnlow {

enum class ProgressField { minimum, maximum, position };

enum class MessageButtons { ok = 0, ok_cancel = 1 };
enum class MessageResult { ok = 0, cancel = 1 };

enum class TooltipShape { rectangle = 0, balloon = 1 };
enum class TooltipPlacement { at_mouse = 0, centred = 1 };

struct LocalDateTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// What the platform delivers to a window that a message interceptor may claim.
struct WindowMessage {
  enum class Kind { files_dropped, other };
  Kind kind = Kind::other;
  std::span<const std::string> dropped_paths;  // the system's bytes, for files_dropped
};

enum class MessageDisposition { handled, pass_on };

// Stands in front of a window's own message handling (see FileDropReceiver).
class WindowMessageInterceptor {
 public:
  virtual MessageDisposition window_procedure(WindowHandle window, const WindowMessage& message) = 0;

 protected:
  ~WindowMessageInterceptor() = default;
};

class WindowToolkit {
 public:
  virtual ~WindowToolkit() = default;

  // Builds the main window from the form and raises its created event.
  virtual void create_main_window() = 0;
  // Runs until the main window has been closed (its will-be-destroyed event raised).
  virtual void run_message_loop() = 0;
  // Whether the main window has been closed; work that ends after it shows nothing.
  virtual bool main_window_closed() const = 0;

  virtual void set_caption(Control control, std::string_view text) = 0;
  virtual std::string get_text(Control control) = 0;
  virtual void set_enabled(Control control, bool enabled) = 0;
  virtual bool is_enabled(Control control) = 0;
  virtual void set_checked(Control control, bool checked) = 0;
  virtual bool is_checked(Control control) = 0;
  virtual void set_current_tab(int index) = 0;
  virtual void set_progress(ProgressField field, int value) = 0;
  virtual void set_timer_period(Control timer, int period_ms) = 0;
  virtual void set_status_text(int part, std::string_view text) = 0;
  virtual std::string status_text(int part) = 0;

  // The seam's table has changed; its store is already up to date.
  virtual void table_changed(TableChange change) = 0;
  // The table's selected cells.
  virtual std::vector<CellRange> list_selection() = 0;
  // The header shows which column the rows are sorted by, and how; nothing: none.
  virtual void show_sort_indicator(std::optional<ColumnSort> sort) = 0;
  // Shows a column's statistics where they stay to be read and copied as text.
  virtual void show_column_statistics(const ColumnStatisticsReport& report) = 0;

  virtual void combo_clear(Control combo) = 0;
  virtual void combo_add_item(Control combo, std::string_view text) = 0;
  virtual int combo_selected_index(Control combo) = 0;
  virtual void combo_select(Control combo, int index) = 0;
  virtual std::string combo_item_text(Control combo, int index) = 0;

  virtual MessageResult show_message(std::string_view text, MessageButtons buttons) = 0;
  virtual std::string choose_open_file(std::string_view filter, std::string_view initial_folder) = 0;
  virtual void add_tooltip(Control control, std::string_view text, TooltipShape shape, TooltipPlacement placement) = 0;

  // Dispatches what is pending. Callers go through process_pending_events(), which
  // calls this only on the window thread and only once a time slice has passed.
  virtual void dispatch_pending_events() = 0;
  // Runs the procedure once on the window thread after the delay.
  virtual void call_later(int milliseconds, std::function<void()> procedure) = 0;
  // Runs the procedure on the window thread at its next dispatch; called from any thread.
  virtual void post_to_window_thread(std::function<void()> procedure) = 0;
  virtual std::thread start_thread(std::function<void()> procedure) = 0;
  // Called from any thread.
  virtual std::int64_t uptime_ms() = 0;
  virtual LocalDateTime local_date_time() = 0;
  virtual std::filesystem::path program_folder() = 0;
  virtual WindowHandle window_handle(Control control) = 0;

  // Platform hooks of the file drop receiver.
  virtual void accept_dropped_files(WindowHandle window, bool accept) = 0;
  // Installs the interceptor (nullptr removes it) and returns the one it replaces.
  virtual WindowMessageInterceptor* set_message_interceptor(WindowHandle window,
                                                            WindowMessageInterceptor* interceptor) = 0;
};

// Installs the toolkit the free functions below reach, with an empty table, and
// marks the calling thread as the window thread. Passing nullptr uninstalls it and
// releases the table.
void install_toolkit(WindowToolkit* toolkit);
WindowToolkit& toolkit();
bool on_window_thread();
// The table the list_* operations keep, for a toolkit to show and tests to read.
const TableStore& table_store();

void set_caption(Control control, std::string_view text);
std::string get_text(Control control);
void set_enabled(Control control, bool enabled);
bool is_enabled(Control control);
void set_checked(Control control, bool checked);
bool is_checked(Control control);
void set_current_tab(int index);
void set_progress(ProgressField field, int value);
void set_timer_period(Control timer, int period_ms);
void set_status_text(int part, std::string_view text);
std::string status_text(int part);

void list_clear_rows();
// Removes every row as list_clear_rows does, and hands back their keys in order.
HugeArray<std::int64_t> list_take_rows();
// What the cells of the rows added from now on highlight; the rows' removal
// removes it. Set while the table has no rows.
void list_set_highlighter(std::shared_ptr<const CellHighlighter> highlighter);
std::int64_t list_row_count();
int list_column_count();
void list_delete_column(int column);
std::string list_column_title(int column);
int list_add_column(std::string_view title);
void list_set_column_width(int column, int pixels);
// Appends a row for each key, whose cells the source gives when the row is read;
// cells beyond the columns there are now are not shown. Nothing is added when
// there is no memory for the rows.
[[nodiscard]] BufferStatus list_add_rows_from(const std::shared_ptr<RowSource>& source,
                                              std::span<const std::int64_t> keys);
// Every cell of a row at once, as many as the table has columns, without a copy
// per cell. The texts stay valid until the table changes or another row is read.
// A row's cells as shown, or as the bytes its document holds (what an export writes).
void list_get_row(std::int64_t row, std::vector<std::string_view>& cells,
                  TableStore::CellForm form = TableStore::CellForm::shown);
// Shows the rows in this order (see TableStore::set_row_order); an empty order
// shows them in the order they were added.
void list_set_row_order(RowOrder order);
std::vector<CellRange> list_selection();
void show_sort_indicator(std::optional<ColumnSort> sort);
void show_column_statistics(const ColumnStatisticsReport& report);

void combo_clear(Control combo);
void combo_add_item(Control combo, std::string_view text);
int combo_selected_index(Control combo);
void combo_select(Control combo, int index);
std::string combo_item_text(Control combo, int index);

MessageResult show_message(std::string_view text, MessageButtons buttons = MessageButtons::ok);
// Whether the main window has been closed: work that ends after it starts nothing new.
bool main_window_closed();
std::string choose_open_file(std::string_view filter, std::string_view initial_folder);
void add_tooltip(Control control, std::string_view text, TooltipShape shape, TooltipPlacement placement);

void call_later(int milliseconds, std::function<void()> procedure);
// Runs the procedure on the window thread at its next dispatch. The one way from
// another thread to the window: work done elsewhere reaches it only through here.
void post_to_window_thread(std::function<void()> procedure);
// Starts a thread that outlives the calling procedure; its owner keeps it in an
// OwnedThread (base/owned_thread.h says which threads come here).
std::thread start_thread(std::function<void()> procedure);
// A clock read, on any thread: the background load times itself with it.
std::int64_t uptime_ms();
LocalDateTime local_date_time();
std::filesystem::path program_folder();
WindowHandle window_handle(Control control);
// The file drop receiver's platform hooks.
void accept_dropped_files(WindowHandle window, bool accept);
// Installs the interceptor (nullptr removes it) and returns the one it replaces.
WindowMessageInterceptor* set_message_interceptor(WindowHandle window, WindowMessageInterceptor* interceptor);

namespace detail {
// Milliseconds of a coarse monotonic clock (a tick of a few ms): a few nanoseconds to read.
inline std::int64_t coarse_clock_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}
extern thread_local bool is_window_thread;
extern std::int64_t next_dispatch_ms;  // window thread only
}  // namespace detail

inline constexpr std::int64_t kDispatchSliceMs = 10;

// Called between steps and inside every long loop. It dispatches at most once a
// time slice, so when nothing is due it costs a thread check and a clock read; on
// any thread but the window thread it does nothing.
inline void process_pending_events() {
  if (!detail::is_window_thread) return;
  const std::int64_t now = detail::coarse_clock_ms();
  if (now < detail::next_dispatch_ms) return;
  detail::next_dispatch_ms = now + kDispatchSliceMs;
  toolkit().dispatch_pending_events();
}

// Keeps the window answering while the calling thread waits for another thread:
// dispatches events as `dispatch` does until `done` holds, and between dispatches
// waits on `changed` for at most one slice. The other thread changes what `done`
// reads while it holds `lock`'s mutex, then notifies `changed`. A notification
// that leaves `done` false may be work posted to the window thread, so the next
// dispatch comes at once rather than a slice later.
template <typename Done, typename Dispatch = void (*)()>
void dispatch_until(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, Done done,
                    Dispatch dispatch = process_pending_events) {
  while (!done()) {
    lock.unlock();
    dispatch();
    lock.lock();
    if (done()) return;
    const std::cv_status woken = changed.wait_for(lock, std::chrono::milliseconds(kDispatchSliceMs));
    if (woken == std::cv_status::no_timeout && detail::is_window_thread) detail::next_dispatch_ms = 0;
  }
}

// The same for a condition that only work posted to the window thread can make
// true (a report from another thread): every post_to_window_thread notifies the
// wait. A post that comes while the waiter dispatches or looks at `done` is taken
// up at the latest one slice later.
void dispatch_until(const std::function<bool()>& done);

}  // namespace tarnlow
