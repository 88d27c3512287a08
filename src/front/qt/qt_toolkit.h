#pragma once

#include <memory>

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include "front/qt/balloon_tip.h"
#include "front/qt/main_window.h"
#include "front/qt/message_interception.h"
#include "front/qt/report_view.h"
#include "front/qt/statistics_dialog.h"
#include "ui/window_operations.h"

namespace tarnlow {

// The window operations on Qt 6 Widgets. A thin adapter: it builds the main window
// from the form, turns the program's texts into Qt's and back, and reports every
// user action through deliver_event(); the program's behaviour lives in the core.
//
// NOTE: Create it, and call every operation but post_to_window_thread, on the
// thread that runs the QApplication.
class QtToolkit final : public QObject, public WindowToolkit {
 public:
  QtToolkit();
  ~QtToolkit() override;

  // The main window once created, for tests to look at; nullptr before.
  MainWindow* main_window() const { return window_.get(); }
  // The window of the last column statistics shown; nullptr before any.
  StatisticsDialog* statistics_dialog() const { return statistics_dialog_; }

  void create_main_window() override;
  void run_message_loop() override;
  bool main_window_closed() const override { return closed_; }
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
  std::vector<CellRange> list_selection() override;
  void show_sort_indicator(std::optional<ColumnSort> sort) override;
  void show_column_statistics(const ColumnStatisticsReport& report) override;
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

 protected:
  // Reports mouse moves over the controls whose moves the program listens to.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void connect_events();
  void connect_table_events();
  void show_header_menu(const QPoint& at);
  ReportView* report_view() const { return window_->control_as<ReportView>(Control::超级列表框); }
  void on_window_closing();
  QTimer* timer(Control timer) const;
  TableModel& table() const { return *window_->table_model(); }

  std::unique_ptr<MainWindow> window_;
  BalloonTip* balloon_tip_ = nullptr;
  MessageInterception* interception_ = nullptr;
  // Children named after their controls, so that tests can find them.
  QTimer* progress_timer_;
  QTimer* credit_timer_;
  QEventLoop* message_loop_ = nullptr;
  StatisticsDialog* statistics_dialog_ = nullptr;
  // What the header shows; a click on it is shown only as the program answers it.
  std::optional<ColumnSort> sort_indicator_;
  bool closed_ = false;
};

}  // namespace tarnlow
