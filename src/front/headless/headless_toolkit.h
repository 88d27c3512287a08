#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ui/control.h"
#include "ui/events.h"
#include "ui/window_operations.h"

namespace tarnlow {

// The window and its controls kept in memory: what tests and tarnlow-script run
// the program on. User actions arrive through the methods of the second half of
// the class, and everything the window shows can be read back: the table from the
// seam's table_store(), the rest from here.
class HeadlessToolkit final : public WindowToolkit {
 public:
  // Milliseconds, monotonic; read on any thread, as uptime_ms is.
  using Clock = std::function<std::int64_t()>;

  struct ControlState {
    std::string text;
    bool enabled = true;
    bool visible = true;
    bool checked = false;
  };
  struct ComboState {
    std::vector<std::string> items;
    int selected = -1;
  };
  struct MessageRecord {
    std::string text;
    MessageButtons buttons;
    MessageResult answer;
  };
  struct TooltipRecord {
    Control control;
    std::string text;
  };

  explicit HeadlessToolkit(std::filesystem::path program_folder, Clock clock = {});
  ~HeadlessToolkit() override;

  // The window operations, on the in-memory controls.
  void create_main_window() override;
  void run_message_loop() override;
  void set_caption(Control control, std::string_view text) override;
  std::string get_text(Control control) override;
  void set_enabled(Control control, bool enabled) override;
  bool is_enabled(Control control) override;
  void set_checked(Control control, bool checked) override;
  bool is_checked(Control control) override;
  void set_current_tab(int index) override;
  void set_progress(ProgressField field, int value) override;
  void set_timer_period(Control timer, int period_ms) override;
  void set_status_text(int part, std::string_view text) override;
  std::string status_text(int part) override;
  void table_changed(TableChange change) override;
  std::vector<CellRange> list_selection() override { return selection_; }
  void show_sort_indicator(std::optional<ColumnSort> sort) override { sort_indicator_ = sort; }
  void show_column_statistics(const ColumnStatisticsReport& report) override { column_statistics_ = report; }
  void combo_clear(Control combo) override;
  void combo_add_item(Control combo, std::string_view text) override;
  int combo_selected_index(Control combo) override;
  void combo_select(Control combo, int index) override;
  std::string combo_item_text(Control combo, int index) override;
  MessageResult show_message(std::string_view text, MessageButtons buttons) override;
  std::string choose_open_file(std::string_view filter, std::string_view initial_folder) override;
  void add_tooltip(Control control, std::string_view text, TooltipShape shape, TooltipPlacement placement) override;
  void dispatch_pending_events() override;
  void call_later(int milliseconds, std::function<void()> procedure) override;
  void post_to_window_thread(std::function<void()> procedure) override;
  std::thread start_thread(std::function<void()> procedure) override;
  std::int64_t uptime_ms() override;
  LocalDateTime local_date_time() override;
  std::filesystem::path program_folder() override;
  WindowHandle window_handle(Control control) override;
  void accept_dropped_files(WindowHandle window, bool accept) override;
  WindowMessageInterceptor* set_message_interceptor(WindowHandle window,
                                                    WindowMessageInterceptor* interceptor) override;

  // What the user does.
  // The body run_message_loop runs: the user's session. The window closes when it returns.
  void set_user_session(std::function<void()> session);
  // A click on a disabled or hidden control does nothing, as on screen.
  void click(Control control);
  void click_toolbar_button(int index);
  // Typing reaches only an enabled, visible, editable edit box; the box is then
  // confirmed (Event::confirmed), as Enter would.
  void type(Control edit_box, std::string_view text);
  void select(Control combo, int index);
  void hover(Control control);
  // The control has the focus and the key is pressed; a disabled or hidden control
  // cannot have the focus, so nothing happens then.
  void press_key(Control focus, Key key);
  void drop(std::vector<std::string> paths);
  // A click on the header of a table column, and the header's context menu item
  // "列统计" on one.
  void click_header(int column);
  void choose_column_statistics(int column);
  // The rectangle of cells becomes the table's selection.
  void select_cells(CellRange cells);
  // A stopped timer delivers nothing, as on screen.
  void tick(Control timer);
  void close_main_window();
  bool main_window_closed() const override { return closed_; }

  // What a test or script arranges.
  void queue_dialog_answer(std::optional<std::string> path);
  void queue_message_answer(MessageResult answer);
  void fix_local_date_time(LocalDateTime moment);
  void hold_next_thread();
  void release_held_thread();
  // Runs `after_each` on the window thread right after each call another thread
  // posted, so that a test sees every step of a background load, however fast.
  void watch_posted_calls(std::function<void()> after_each);
  // Dispatches events until no thread started here is running; false on time-out.
  bool wait_for_threads(std::chrono::milliseconds timeout);

  // What the window shows.
  const ControlState& control(Control control) const { return controls_[index_of(control)]; }
  const ComboState& combo(Control combo) const;
  int current_tab() const { return current_tab_; }
  int progress(ProgressField field) const;
  int timer_period(Control timer) const;
  const std::optional<ColumnSort>& sort_indicator() const { return sort_indicator_; }
  // The last statistics shown, if any.
  const std::optional<ColumnStatisticsReport>& column_statistics() const { return column_statistics_; }
  std::vector<MessageRecord> take_messages();
  std::vector<TooltipRecord> take_tooltips();
  // Every text status-bar part 0 was given since the previous call, oldest first.
  std::vector<std::string> take_status_log();
  // The longest time the window thread went without dispatching events since the
  // previous call. User actions count as dispatches: the user waits between them.
  std::int64_t take_longest_dispatch_gap_ms();
  void note_user_action();

 private:
  struct Timer {
    int period_ms = 0;
    std::int64_t next_due_ms = 0;
  };
  struct DelayedCall {
    std::int64_t due_ms;
    std::function<void()> procedure;
  };

  ComboState& combo_state(Control combo);
  Timer& timer(Control timer);
  void run_posted_calls();
  void fire_due_timers();
  void record_dispatch();
  // Offers a message to the installed interceptor first, as the platform would.
  bool intercepted(const WindowMessage& message);

  std::filesystem::path program_folder_;
  Clock clock_;
  std::function<void()> user_session_;
  bool closed_ = false;

  std::array<ControlState, kControlCount> controls_{};
  ComboState field_combo_;
  ComboState operator_combo_;
  int current_tab_ = 0;
  std::array<std::string, 2> status_;
  int progress_minimum_ = 0;
  int progress_maximum_ = 100;
  int progress_position_ = 0;
  Timer progress_timer_;
  Timer credit_timer_;
  std::vector<DelayedCall> delayed_calls_;
  std::vector<CellRange> selection_;
  std::optional<ColumnSort> sort_indicator_;
  std::optional<ColumnStatisticsReport> column_statistics_;

  std::vector<MessageRecord> messages_;
  std::deque<MessageResult> message_answers_;
  std::deque<std::optional<std::string>> dialog_answers_;
  std::vector<TooltipRecord> tooltips_;
  std::vector<std::string> status_log_;
  std::optional<LocalDateTime> fixed_date_time_;

  bool accepts_drops_ = false;
  WindowMessageInterceptor* interceptor_ = nullptr;

  std::int64_t last_dispatch_ms_ = 0;
  std::int64_t longest_gap_ms_ = 0;
  std::function<void()> after_each_posted_call_;

  // Shared with threads started here.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::function<void()>> posted_calls_;
  int running_threads_ = 0;
  bool hold_next_thread_ = false;
  bool held_thread_released_ = false;
};

}  // namespace tarnlow
