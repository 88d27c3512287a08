/*
 * Implements the window toolkit in memory so tests and scripts can drive the program without a
 * screen. Control, combo, timer, status and progress state live in plain members. User-action
 * methods check the control's state, offer a message to any installed interceptor, then deliver
 * the event a real window would. Threads started here share posted calls and a running count with
 * the window thread under one mutex and condition variable. dispatch_pending_events drains posted
 * calls, then fires due timers and delayed calls. Tests queue answers, fix the date, hold a thread
 * and read back what was shown.
 */
#include "front/headless/headless_toolkit.h"

#include <time.h>

#include <algorithm>
#include <utility>

#include "app/event_wiring.h"
#include "ui/form.h"

namespace tarnlow {
namespace {

// The default clock: steady-clock milliseconds, monotonic as Clock requires.
std::int64_t steady_clock_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool is_clickable(ControlKind kind) {
  return kind == ControlKind::button || kind == ControlKind::radio_button || kind == ControlKind::check_box;
}

}  // namespace

HeadlessToolkit::HeadlessToolkit(std::filesystem::path program_folder, Clock clock)
    : program_folder_(std::move(program_folder)), clock_(clock ? std::move(clock) : steady_clock_ms) {
  last_dispatch_ms_ = clock_();
}

HeadlessToolkit::~HeadlessToolkit() = default;

void HeadlessToolkit::create_main_window() {
  // Each control's state is copied from its spec in the form's table.
  for (const ControlSpec& spec : form_controls()) {
    ControlState& state = controls_[index_of(spec.id)];
    state.text = spec.text;
    state.enabled = spec.enabled;
    state.visible = spec.visible;
    state.checked = spec.checked;
  }
  for (std::string_view item : kOperatorItems) operator_combo_.items.emplace_back(item);
  operator_combo_.selected = 0;
  // Status part 1 holds the credit line from the start, and the credit timer is armed before the
  // created event is delivered.
  status_[1] = kCreditLine;
  set_timer_period(Control::时钟_版权, kCreditTimerPeriodMs);
  deliver_event(Control::主窗口, Event::created);
}

void HeadlessToolkit::run_message_loop() {
  // With no session set, the window closes at once; closing also releases any held thread.
  if (user_session_) user_session_();
  close_main_window();
}

void HeadlessToolkit::set_caption(Control control, std::string_view text) { controls_[index_of(control)].text = text; }

std::string HeadlessToolkit::get_text(Control control) { return controls_[index_of(control)].text; }

void HeadlessToolkit::set_enabled(Control control, bool enabled) { controls_[index_of(control)].enabled = enabled; }

bool HeadlessToolkit::is_enabled(Control control) { return controls_[index_of(control)].enabled; }

void HeadlessToolkit::set_checked(Control control, bool checked) {
  controls_[index_of(control)].checked = checked;
  // The two radio buttons form one group: checking one unchecks the other.
  if (checked && spec_of(control).kind == ControlKind::radio_button) {
    for (Control other : {Control::单选框_utf8, Control::单选框_ansi}) {
      if (other != control) controls_[index_of(other)].checked = false;
    }
  }
}

bool HeadlessToolkit::is_checked(Control control) { return controls_[index_of(control)].checked; }

void HeadlessToolkit::set_current_tab(int index) { current_tab_ = index; }

void HeadlessToolkit::set_progress(ProgressField field, int value) {
  switch (field) {
    case ProgressField::minimum: progress_minimum_ = value; break;
    case ProgressField::maximum: progress_maximum_ = value; break;
    case ProgressField::position: progress_position_ = value; break;
  }
}

int HeadlessToolkit::progress(ProgressField field) const {
  switch (field) {
    case ProgressField::minimum: return progress_minimum_;
    case ProgressField::maximum: return progress_maximum_;
    case ProgressField::position: return progress_position_;
  }
  // Reached only for a value outside the three named fields.
  return 0;
}

HeadlessToolkit::Timer& HeadlessToolkit::timer(Control timer) {
  // Any control other than 时钟 selects credit_timer_.
  return timer == Control::时钟 ? progress_timer_ : credit_timer_;
}

int HeadlessToolkit::timer_period(Control timer_control) const {
  return timer_control == Control::时钟 ? progress_timer_.period_ms : credit_timer_.period_ms;
}

void HeadlessToolkit::set_timer_period(Control timer_control, int period_ms) {
  Timer& t = timer(timer_control);
  // A negative period is stored as 0, which stops the timer, because fire_due_timers and tick skip
  // a period of 0. The next firing is a full period from now: a 500 ms period set at 1000 is first
  // due at 1500.
  t.period_ms = std::max(period_ms, 0);
  t.next_due_ms = clock_() + t.period_ms;
}

void HeadlessToolkit::set_status_text(int part, std::string_view text) {
  status_[part] = text;
  // Only part 0 is logged, and each text is logged even when it repeats the current one.
  if (part == 0) status_log_.emplace_back(text);
}

std::string HeadlessToolkit::status_text(int part) { return status_[part]; }

// Nothing here keeps a copy of the table: the dump reads the seam's store. As on
// screen, rows or columns that change take the selection with them.
void HeadlessToolkit::table_changed(TableChange change) {
  const bool keeps_selection =
      change.kind == TableChange::Kind::rows_appended || change.kind == TableChange::Kind::column_width_changed;
  // Appended rows and changed column widths keep the selection. Any other change clears a
  // non-empty selection and reports that; an already empty one raises no event.
  if (keeps_selection || selection_.empty()) return;
  selection_.clear();
  deliver_event(Control::超级列表框, Event::selection_changed);
}

HeadlessToolkit::ComboState& HeadlessToolkit::combo_state(Control combo) {
  // Any control other than the field combo selects the operator combo.
  return combo == Control::组合框_字段 ? field_combo_ : operator_combo_;
}

const HeadlessToolkit::ComboState& HeadlessToolkit::combo(Control combo) const {
  return combo == Control::组合框_字段 ? field_combo_ : operator_combo_;
}

// Clearing drops both the items and the selection, back to -1.
void HeadlessToolkit::combo_clear(Control combo) { combo_state(combo) = {}; }

void HeadlessToolkit::combo_add_item(Control combo, std::string_view text) {
  combo_state(combo).items.emplace_back(text);
}

int HeadlessToolkit::combo_selected_index(Control combo) { return combo_state(combo).selected; }

void HeadlessToolkit::combo_select(Control combo, int index) {
  ComboState& state = combo_state(combo);
  // An index outside the items, such as 3 of three items, leaves nothing selected (-1) rather than
  // keeping the old choice.
  state.selected = index >= 0 && index < static_cast<int>(state.items.size()) ? index : -1;
}

std::string HeadlessToolkit::combo_item_text(Control combo, int index) {
  const ComboState& state = combo_state(combo);
  return index >= 0 && index < static_cast<int>(state.items.size()) ? state.items[index] : std::string();
}

MessageResult HeadlessToolkit::show_message(std::string_view text, MessageButtons buttons) {
  // Any buttons but OK/Cancel answer ok. An OK/Cancel message takes the next queued answer, or
  // cancel when none is queued. Each message is recorded with the answer it got.
  MessageResult answer = MessageResult::ok;
  if (buttons == MessageButtons::ok_cancel) {
    answer = MessageResult::cancel;
    if (!message_answers_.empty()) {
      answer = message_answers_.front();
      message_answers_.pop_front();
    }
  }
  messages_.push_back({std::string(text), buttons, answer});
  return answer;
}

std::string HeadlessToolkit::choose_open_file(std::string_view, std::string_view) {
  // Each call consumes one queued answer; an empty queue and a queued nullopt both give an empty
  // path.
  if (dialog_answers_.empty()) return {};
  std::optional<std::string> answer = std::move(dialog_answers_.front());
  dialog_answers_.pop_front();
  return answer.value_or(std::string());
}

void HeadlessToolkit::add_tooltip(Control control, std::string_view text, TooltipShape, TooltipPlacement) {
  tooltips_.push_back({control, std::string(text)});
}

void HeadlessToolkit::dispatch_pending_events() {
  // Posted calls run before timers, so a timer sees the effects of every call posted before this
  // dispatch.
  record_dispatch();
  run_posted_calls();
  fire_due_timers();
}

void HeadlessToolkit::record_dispatch() {
  const std::int64_t now = clock_();
  // For example, dispatches at 100 and 350 ms raise the longest gap to 250, unless it is already
  // larger.
  longest_gap_ms_ = std::max(longest_gap_ms_, now - last_dispatch_ms_);
  last_dispatch_ms_ = now;
}

void HeadlessToolkit::watch_posted_calls(std::function<void()> after_each) {
  after_each_posted_call_ = std::move(after_each);
}

void HeadlessToolkit::run_posted_calls() {
  std::vector<std::function<void()>> calls;
  {
    std::lock_guard lock(mutex_);
    // Swapping the list out under the lock lets other threads keep posting while these calls run;
    // anything posted meanwhile waits for the next dispatch.
    calls.swap(posted_calls_);
  }
  for (auto& call : calls) {
    call();
    if (after_each_posted_call_) after_each_posted_call_();
  }
}

void HeadlessToolkit::fire_due_timers() {
  const std::int64_t now = clock_();
  for (Control timer_control : {Control::时钟, Control::时钟_版权}) {
    Timer& t = timer(timer_control);
    // A due timer fires once per dispatch however late it is, and its next due time counts from
    // now, not from the missed time.
    if (t.period_ms > 0 && now >= t.next_due_ms) {
      t.next_due_ms = now + t.period_ms;
      deliver_event(timer_control, Event::periodic);
    }
  }
  // A call may schedule further calls or dispatch events itself: take the due ones
  // out before running any.
  std::vector<std::function<void()>> due;
  // erase_if keeps the calls that are not yet due in their order; the due ones run in the order
  // they were scheduled.
  std::erase_if(delayed_calls_, [&](DelayedCall& call) {
    if (call.due_ms > now) return false;
    due.push_back(std::move(call.procedure));
    return true;
  });
  for (auto& procedure : due) procedure();
}

void HeadlessToolkit::call_later(int milliseconds, std::function<void()> procedure) {
  // A call is due once the clock reaches now plus the delay, so a delay of 0 or less runs at the
  // next dispatch.
  delayed_calls_.push_back({clock_() + milliseconds, std::move(procedure)});
}

void HeadlessToolkit::post_to_window_thread(std::function<void()> procedure) {
  {
    std::lock_guard lock(mutex_);
    posted_calls_.push_back(std::move(procedure));
  }
  // Waking the waiters lets wait_for_threads dispatch the call without sitting out its slice.
  changed_.notify_all();
}

std::thread HeadlessToolkit::start_thread(std::function<void()> procedure) {
  bool held = false;
  {
    std::lock_guard lock(mutex_);
    // The count rises before the thread exists, so wait_for_threads cannot see zero between the
    // start and the run.
    ++running_threads_;
    // Only the next thread started is held: the flag is consumed here, and held_thread_released_
    // is reset so that an earlier release does not let this thread through.
    held = std::exchange(hold_next_thread_, false);
    if (held) held_thread_released_ = false;
  }
  return std::thread([this, held, procedure = std::move(procedure)] {
    if (held) {
      std::unique_lock lock(mutex_);
      // A held thread waits for release_held_thread, which close_main_window also calls, so
      // closing does not leave it blocked.
      changed_.wait(lock, [&] { return held_thread_released_; });
    }
    procedure();
    {
      std::lock_guard lock(mutex_);
      // The count drops only after the procedure returns; the notify wakes wait_for_threads to
      // check for zero.
      --running_threads_;
    }
    changed_.notify_all();
  });
}

std::int64_t HeadlessToolkit::uptime_ms() { return clock_(); }

LocalDateTime HeadlessToolkit::local_date_time() {
  // Once a date-time is fixed, it is returned on every call.
  if (fixed_date_time_) return *fixed_date_time_;
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  // tm counts years from 1900 and months from 0, hence the offsets.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::filesystem::path HeadlessToolkit::program_folder() { return program_folder_; }

// Handles are the slot index plus one, so slot 0 gets handle 1.
WindowHandle HeadlessToolkit::window_handle(Control control) { return index_of(control) + 1; }

void HeadlessToolkit::accept_dropped_files(WindowHandle, bool accept) { accepts_drops_ = accept; }

WindowMessageInterceptor* HeadlessToolkit::set_message_interceptor(WindowHandle,
                                                                   WindowMessageInterceptor* interceptor) {
  // Returns the previous interceptor so the caller can restore it. The window handle is ignored:
  // one interceptor sees the messages for every control.
  return std::exchange(interceptor_, interceptor);
}

bool HeadlessToolkit::intercepted(const WindowMessage& message) {
  // Each user action is offered as a message to the main window; only a handled disposition
  // swallows the action.
  return interceptor_ != nullptr &&
         interceptor_->window_procedure(window_handle(Control::主窗口), message) == MessageDisposition::handled;
}

void HeadlessToolkit::set_user_session(std::function<void()> session) { user_session_ = std::move(session); }

void HeadlessToolkit::click(Control control) {
  const ControlState& state = controls_[index_of(control)];
  // Only buttons, radio buttons and check boxes react. The checked state changes before the
  // clicked event, so handlers read the new state; a check box toggles.
  if (!state.enabled || !state.visible || !is_clickable(spec_of(control).kind)) return;
  if (intercepted(WindowMessage{})) return;
  switch (spec_of(control).kind) {
    case ControlKind::radio_button: set_checked(control, true); break;
    case ControlKind::check_box: set_checked(control, !state.checked); break;
    default: break;
  }
  deliver_event(control, Event::clicked);
}

void HeadlessToolkit::click_toolbar_button(int index) {
  if (intercepted(WindowMessage{})) return;
  // The toolbar button's index travels with the clicked event.
  deliver_event(Control::工具条1, Event::clicked, index);
}

void HeadlessToolkit::type(Control edit_box, std::string_view text) {
  const ControlSpec& spec = spec_of(edit_box);
  const ControlState& state = controls_[index_of(edit_box)];
  // Only single-line edit boxes take typed text.
  if (spec.kind != ControlKind::edit_box || spec.edit_style != EditStyle::single_line || !state.enabled ||
      !state.visible) {
    return;
  }
  if (intercepted(WindowMessage{})) return;
  controls_[index_of(edit_box)].text = text;
  // A box whose value takes effect when it is confirmed gets it at once, as if the
  // user had pressed Enter after typing.
  deliver_event(edit_box, Event::confirmed);
}

void HeadlessToolkit::select(Control combo, int index) {
  if (!controls_[index_of(combo)].enabled || intercepted(WindowMessage{})) return;
  // Selecting raises no event here, and an out-of-range index clears the selection. Only the
  // enabled state is checked, not visibility.
  combo_select(combo, index);
}

void HeadlessToolkit::hover(Control control) {
  if (intercepted(WindowMessage{})) return;
  // A hover reaches the control whether or not it is enabled or visible.
  deliver_event(control, Event::mouse_moved);
}

void HeadlessToolkit::press_key(Control focus, Key key) {
  const ControlState& state = controls_[index_of(focus)];
  if (!state.enabled || !state.visible || intercepted(WindowMessage{})) return;
  deliver_key(focus, key);
}

void HeadlessToolkit::drop(std::vector<std::string> paths) {
  if (!accepts_drops_) return;
  // A drop is only offered to the interceptor; nothing else handles it, and the result is ignored.
  intercepted(WindowMessage{WindowMessage::Kind::files_dropped, paths});
}

void HeadlessToolkit::click_header(int column) {
  if (intercepted(WindowMessage{})) return;
  deliver_column_action(ColumnAction::header_clicked, column);
}

void HeadlessToolkit::choose_column_statistics(int column) {
  if (intercepted(WindowMessage{})) return;
  deliver_column_action(ColumnAction::statistics, column);
}

void HeadlessToolkit::select_cells(CellRange cells) {
  if (intercepted(WindowMessage{})) return;
  // The corners are normalised, so rows 5 to 2 become 2 to 5, and the range replaces any earlier
  // selection.
  selection_ = {{std::min(cells.top_row, cells.bottom_row), std::max(cells.top_row, cells.bottom_row),
                 std::min(cells.left_column, cells.right_column), std::max(cells.left_column, cells.right_column)}};
  deliver_event(Control::超级列表框, Event::selection_changed);
}

void HeadlessToolkit::tick(Control timer_control) {
  Timer& t = timer(timer_control);
  // Unlike fire_due_timers, this fires at once regardless of the due time, then restarts the
  // period from now.
  if (t.period_ms == 0) return;
  t.next_due_ms = clock_() + t.period_ms;
  deliver_event(timer_control, Event::periodic);
}

void HeadlessToolkit::close_main_window() {
  // Closing happens once; later calls, such as the one in run_message_loop after the session has
  // closed the window, do nothing.
  if (closed_) return;
  closed_ = true;
  // The held thread is released before the destroy event is delivered, so it can finish instead of
  // waiting forever.
  release_held_thread();
  deliver_event(Control::主窗口, Event::will_be_destroyed);
}

void HeadlessToolkit::queue_dialog_answer(std::optional<std::string> path) {
  dialog_answers_.push_back(std::move(path));
}

void HeadlessToolkit::queue_message_answer(MessageResult answer) { message_answers_.push_back(answer); }

void HeadlessToolkit::fix_local_date_time(LocalDateTime moment) { fixed_date_time_ = moment; }

void HeadlessToolkit::hold_next_thread() {
  std::lock_guard lock(mutex_);
  hold_next_thread_ = true;
}

void HeadlessToolkit::release_held_thread() {
  {
    std::lock_guard lock(mutex_);
    held_thread_released_ = true;
    // Releasing also cancels a hold that start_thread has not yet taken.
    hold_next_thread_ = false;
  }
  changed_.notify_all();
}

bool HeadlessToolkit::wait_for_threads(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    dispatch_pending_events();
    std::unique_lock lock(mutex_);
    // Success needs both no running thread and no posted call, so the last calls a thread posts
    // are dispatched before true is returned.
    if (running_threads_ == 0 && posted_calls_.empty()) return true;
    // The deadline is checked only after a dispatch, so even a zero timeout dispatches once.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // An idle window wakes at least once a slice, as its event loop would for a timer.
    changed_.wait_for(lock, std::chrono::milliseconds(kDispatchSliceMs),
                      [&] { return !posted_calls_.empty() || running_threads_ == 0; });
  }
}

// The take_ methods hand over their records and empty them, so each call sees only what came after
// the previous one.
std::vector<HeadlessToolkit::MessageRecord> HeadlessToolkit::take_messages() { return std::exchange(messages_, {}); }

std::vector<HeadlessToolkit::TooltipRecord> HeadlessToolkit::take_tooltips() { return std::exchange(tooltips_, {}); }

std::vector<std::string> HeadlessToolkit::take_status_log() { return std::exchange(status_log_, {}); }

std::int64_t HeadlessToolkit::take_longest_dispatch_gap_ms() {
  // Records a dispatch first, so the gap running up to this call counts, then resets the longest
  // gap to 0.
  record_dispatch();
  return std::exchange(longest_gap_ms_, 0);
}

// A user action counts as a dispatch, so the time the user spends between actions is not reported
// as a stalled window thread.
void HeadlessToolkit::note_user_action() { record_dispatch(); }

}  // namespace tarnlow
