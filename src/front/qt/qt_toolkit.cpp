/*
 * Implements the window toolkit on Qt Widgets. create_main_window() builds the main window and its
 * helpers, connects the signals the form wires, shows the window and reports created. Each wired
 * Qt signal or filtered event becomes a deliver_event() call with the control's id, so the core
 * sees controls rather than widgets. The getters and setters look widgets up by Control through
 * the main window and convert texts with the qt_text helpers. create_main_window() must come
 * before any operation that touches window_, and on_window_closing() does its work once, stops the
 * timers, saves the window place and quits the loop that run_message_loop() runs.
 */
#include "front/qt/qt_toolkit.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>

#include "app/event_wiring.h"
#include "front/qt/dialogs.h"
#include "front/qt/key_translation.h"
#include "front/qt/qt_text.h"
#include "front/qt/remembered_settings.h"

namespace tarnlow {
namespace {

// The kinds whose clicks are reported through QAbstractButton::clicked.
bool is_button(ControlKind kind) {
  return kind == ControlKind::button || kind == ControlKind::radio_button || kind == ControlKind::check_box;
}

// Each timer is named after its control so that tests can find it. Every timeout becomes a
// periodic event of that control, and because the lambda captures only the control, it needs
// nothing from the toolkit.
QTimer* new_timer(Control control, QObject* parent) {
  auto* timer = new QTimer(parent);
  timer->setObjectName(to_qstring(spec_of(control).name));
  QObject::connect(timer, &QTimer::timeout, parent, [control] { deliver_event(control, Event::periodic); });
  return timer;
}

}  // namespace

// Both timers exist before the window does, as children of the toolkit, so timer() can hand out
// either one at any time; like every new QTimer they start stopped.
QtToolkit::QtToolkit()
    : progress_timer_(new_timer(Control::时钟, this)), credit_timer_(new_timer(Control::时钟_版权, this)) {}

QtToolkit::~QtToolkit() = default;

void QtToolkit::create_main_window() {
  window_ = std::make_unique<MainWindow>();
  balloon_tip_ = new BalloonTip(window_.get());
  // MessageInterception takes the window as its QObject parent, so it is deleted with the window;
  // its handle is the one that set_message_interceptor() compares against.
  interception_ = new MessageInterception(window_.get(), window_handle(Control::主窗口));
  new KeyTranslation(window_.get());
  connect_events();

  auto* operators = window_->control_as<QComboBox>(Control::组合框_运算符);
  for (std::string_view item : kOperatorItems) operators->addItem(to_qstring(item));
  operators->setCurrentIndex(0);
  window_->status_part(1)->setText(to_qstring(kCreditLine));
  // The credit timer starts here with kCreditTimerPeriodMs, and its timeouts reach the core as
  // periodic events of Control::时钟_版权.
  set_timer_period(Control::时钟_版权, kCreditTimerPeriodMs);

  // The remembered place is applied before show(), so the window appears there instead of moving
  // after it appears.
  restore_window_place(*window_);
  window_->show();
  // Before the loop runs: the user cannot act before the program has seen it.
  deliver_event(Control::主窗口, Event::created);
}

void QtToolkit::connect_events() {
  // Only controls that the form lists and the window has get connections, and only for the events
  // the program has wired.
  for (const ControlSpec& spec : form_controls()) {
    QWidget* widget = window_->control(spec.id);
    if (widget == nullptr) continue;
    if (is_button(spec.kind) && is_wired(spec.id, Event::clicked)) {
      // clicked comes after a radio button has become checked.
      connect(qobject_cast<QAbstractButton*>(widget), &QAbstractButton::clicked, this,
              [id = spec.id] { deliver_event(id, Event::clicked); });
    }
    if (auto* line = qobject_cast<QLineEdit*>(widget); line != nullptr && is_wired(spec.id, Event::confirmed)) {
      // Enter, or the focus leaving a box whose text changed.
      connect(line, &QLineEdit::editingFinished, this, [id = spec.id] { deliver_event(id, Event::confirmed); });
    }
    // Mouse tracking makes Qt send MouseMove even when no button is held, and this toolkit's
    // eventFilter turns each such event into mouse_moved.
    if (is_wired(spec.id, Event::mouse_moved)) {
      widget->setMouseTracking(true);
      widget->installEventFilter(this);
    }
  }
  connect_table_events();
  QToolBar* toolbar = window_->toolbar();
  // The toolbar reports a single clicked event for all its actions. The extra argument is the
  // action's position among the toolbar's actions: 0 for the first, or -1 if the action is not
  // among them.
  connect(toolbar, &QToolBar::actionTriggered, this, [toolbar](QAction* action) {
    deliver_event(Control::工具条1, Event::clicked, static_cast<int>(toolbar->actions().indexOf(action)));
  });
  // Every close request goes through on_window_closing(), whose closed_ guard runs its work only
  // once.
  window_->set_close_handler([this] { on_window_closing(); });
}

void QtToolkit::connect_table_events() {
  ReportView* view = report_view();
  QHeaderView* header = view->horizontalHeader();
  // By the time deliver_column_action returns, the program may have called show_sort_indicator().
  // Showing sort_indicator_ again undoes Qt's own toggle of the indicator when the program did not
  // change it.
  connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
    deliver_column_action(ColumnAction::header_clicked, column);
    // The header turned its indicator on the click; it shows what the program made of it.
    show_sort_indicator(sort_indicator_);
  });
  // This signal is emitted because ReportView gives the header a custom context menu policy; the
  // point is in the viewport's coordinates.
  connect(header, &QHeaderView::customContextMenuRequested, this, [this](const QPoint& at) { show_header_menu(at); });
  connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [] { deliver_event(Control::超级列表框, Event::selection_changed); });
  // A reset takes the selection away without a word.
  connect(view->model(), &QAbstractItemModel::modelReset, this,
          [] { deliver_event(Control::超级列表框, Event::selection_changed); });
}

void QtToolkit::show_header_menu(const QPoint& at) {
  QHeaderView* header = report_view()->horizontalHeader();
  // logicalIndexAt gives -1 for a point past the last section, so the check below also covers that
  // case.
  const int column = header->logicalIndexAt(at);
  if (column < 1) return;  // "[ID]" has nothing to count
  QMenu menu(header);
  QAction* statistics = menu.addAction(to_qstring(kColumnStatisticsItem));
  // exec() blocks until the menu closes and returns the chosen action, or nullptr when the menu is
  // dismissed, so only picking this one item asks for statistics.
  if (menu.exec(header->viewport()->mapToGlobal(at)) == statistics) {
    deliver_column_action(ColumnAction::statistics, column);
  }
}

// Only widgets that connect_events gave this filter send their events here. The scan over
// form_controls finds the control that a moved-over widget belongs to, and the event is never
// swallowed, so the widget still receives it.
bool QtToolkit::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove) {
    for (const ControlSpec& spec : form_controls()) {
      // The loop does not stop at the first match, so a widget that two specs name reports one
      // move for each of them.
      if (window_->control(spec.id) == watched) deliver_event(spec.id, Event::mouse_moved);
    }
  }
  return QObject::eventFilter(watched, event);
}

// A closed window's timers die with it; the program's will-be-destroyed handler
// runs once, however often the window is asked to close.
void QtToolkit::on_window_closing() {
  if (closed_) return;
  closed_ = true;
  // The timers stop before will_be_destroyed is delivered, so no periodic event reaches the core
  // after it.
  progress_timer_->stop();
  credit_timer_->stop();
  balloon_tip_->hide();
  remember_window_place(*window_);
  deliver_event(Control::主窗口, Event::will_be_destroyed);
  // When the close comes before run_message_loop() has started, message_loop_ is null;
  // run_message_loop() then sees closed_ and returns at once.
  if (message_loop_ != nullptr) message_loop_->quit();
}

void QtToolkit::run_message_loop() {
  if (closed_) return;
  // Quitting this local loop ends only this call, and message_loop_ points at it only while it
  // runs.
  QEventLoop loop;
  message_loop_ = &loop;
  loop.exec();
  message_loop_ = nullptr;
}

void QtToolkit::set_caption(Control control, std::string_view text) {
  QWidget* widget = window_->control(control);
  const QString caption = to_qstring(text);
  // The main window is matched by its Control first. Any other widget takes the text through the
  // first of these widget types it is, and a widget of none of them ignores the text.
  if (control == Control::主窗口) {
    widget->setWindowTitle(caption);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(caption);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(caption);
  } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    line->setText(caption);
  } else if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) {
    box->setPlainText(caption);
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    group->setTitle(caption);
  }
}

// Checks the types in the same order as set_caption; a widget of none of them gives an empty
// string.
std::string QtToolkit::get_text(Control control) {
  QWidget* widget = window_->control(control);
  if (control == Control::主窗口) return to_utf8(widget->windowTitle());
  if (auto* label = qobject_cast<QLabel*>(widget)) return to_utf8(label->text());
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return to_utf8(button->text());
  if (auto* line = qobject_cast<QLineEdit*>(widget)) return to_utf8(line->text());
  if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) return to_utf8(box->toPlainText());
  if (auto* group = qobject_cast<QGroupBox*>(widget)) return to_utf8(group->title());
  return {};
}

void QtToolkit::set_enabled(Control control, bool enabled) {
  // A control the window lacks is ignored here, and is_enabled reports it as not enabled.
  if (QWidget* widget = window_->control(control)) widget->setEnabled(enabled);
}

bool QtToolkit::is_enabled(Control control) {
  const QWidget* widget = window_->control(control);
  return widget != nullptr && widget->isEnabled();
}

void QtToolkit::set_checked(Control control, bool checked) {
  auto* button = window_->control_as<QAbstractButton>(control);
  if (button == nullptr) return;
  if (checked) {
    button->setChecked(true);
    return;
  }
  // A checked radio button of an exclusive group ignores being unchecked.
  const bool exclusive = button->autoExclusive();
  // Lifting autoExclusive just for the uncheck leaves the group with no checked button. Afterwards
  // the old value is put back rather than forced to true.
  button->setAutoExclusive(false);
  button->setChecked(false);
  button->setAutoExclusive(exclusive);
}

bool QtToolkit::is_checked(Control control) {
  auto* button = window_->control_as<QAbstractButton>(control);
  return button != nullptr && button->isChecked();
}

void QtToolkit::set_current_tab(int index) { window_->tabs()->setCurrentIndex(index); }

void QtToolkit::set_progress(ProgressField field, int value) {
  auto* bar = window_->control_as<QProgressBar>(Control::进度条);
  switch (field) {
    case ProgressField::minimum: bar->setMinimum(value); break;
    case ProgressField::maximum: bar->setMaximum(value); break;
    // Qt ignores a position outside the range; the bar stops at its ends instead.
    case ProgressField::position: bar->setValue(std::clamp(value, bar->minimum(), bar->maximum())); break;
  }
}

// Any control other than 时钟 selects the credit timer.
QTimer* QtToolkit::timer(Control timer_control) const {
  return timer_control == Control::时钟 ? progress_timer_ : credit_timer_;
}

void QtToolkit::set_timer_period(Control timer_control, int period_ms) {
  // A period of zero or less stops the timer. Calling start() on a running timer restarts it with
  // the new period, so its count begins again.
  if (period_ms <= 0) {
    timer(timer_control)->stop();
  } else {
    timer(timer_control)->start(period_ms);
  }
}

void QtToolkit::set_status_text(int part, std::string_view text) {
  // Only status parts 0 and 1 exist; other parts are ignored when set and read back as empty.
  if (part == 0 || part == 1) window_->status_part(part)->setText(to_qstring(text));
}

std::string QtToolkit::status_text(int part) {
  return part == 0 || part == 1 ? to_utf8(window_->status_part(part)->text()) : std::string();
}

void QtToolkit::table_changed(TableChange change) { table().show_change(change); }

std::vector<CellRange> QtToolkit::list_selection() { return report_view()->selected_ranges(); }

void QtToolkit::show_sort_indicator(std::optional<ColumnSort> sort) {
  // The value is stored first, so the header click handler can show this answer again after Qt's
  // own toggle.
  sort_indicator_ = sort;
  QHeaderView* header = report_view()->horizontalHeader();
  header->setSortIndicatorShown(sort.has_value());
  if (sort) {
    header->setSortIndicator(sort->column,
                             sort->direction == SortDirection::ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
  } else {
    // Section -1 takes the indicator off every column.
    header->setSortIndicator(-1, Qt::AscendingOrder);
  }
}

void QtToolkit::show_column_statistics(const ColumnStatisticsReport& report) {
  // The dialog is made on first use and reused for every later report.
  if (statistics_dialog_ == nullptr) statistics_dialog_ = new StatisticsDialog(window_.get());
  statistics_dialog_->show_report(report);
}

void QtToolkit::combo_clear(Control combo) { window_->control_as<QComboBox>(combo)->clear(); }

void QtToolkit::combo_add_item(Control combo, std::string_view text) {
  auto* box = window_->control_as<QComboBox>(combo);
  // Qt selects the first item added to an empty list; the program selects itself.
  const int selected = box->currentIndex();
  box->addItem(to_qstring(text));
  // Restoring -1 leaves a box that was empty without a selection after its first item is added.
  box->setCurrentIndex(selected);
}

int QtToolkit::combo_selected_index(Control combo) { return window_->control_as<QComboBox>(combo)->currentIndex(); }

void QtToolkit::combo_select(Control combo, int index) {
  auto* box = window_->control_as<QComboBox>(combo);
  // An index out of range, such as 5 in a box of 3, clears the selection instead of being passed
  // to Qt.
  box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

std::string QtToolkit::combo_item_text(Control combo, int index) {
  auto* box = window_->control_as<QComboBox>(combo);
  return index >= 0 && index < box->count() ? to_utf8(box->itemText(index)) : std::string();
}

MessageResult QtToolkit::show_message(std::string_view text, MessageButtons buttons) {
  // to_qstring_lines turns CRLF into LF, because the message box breaks lines only at LF.
  return ask_message(window_.get(), to_qstring_lines(text), buttons);
}

std::string QtToolkit::choose_open_file(std::string_view filter, std::string_view initial_folder) {
  const QString path =
      ask_open_file(window_.get(), to_qstring(filter), to_qstring(initial_folder), remembered_dialog_folder());
  // A cancelled dialog gives an empty path; then nothing is remembered and an empty string is
  // returned.
  if (!path.isEmpty()) remember_dialog_folder(QFileInfo(path).absolutePath());
  return to_system_path(path);
}

void QtToolkit::add_tooltip(Control control, std::string_view text, TooltipShape shape, TooltipPlacement placement) {
  if (QWidget* widget = window_->control(control)) {
    balloon_tip_->show_for(widget, to_qstring_lines(text), shape, placement);
  }
}

void QtToolkit::dispatch_pending_events() {
  table().publish_rows();
  QCoreApplication::processEvents();
}

void QtToolkit::call_later(int milliseconds, std::function<void()> procedure) {
  // A negative delay counts as 0, so the procedure runs on a later pass of the event loop. It is
  // dropped if the toolkit is destroyed first, because the toolkit is the timer's context object.
  QTimer::singleShot(std::max(milliseconds, 0), this, std::move(procedure));
}

void QtToolkit::post_to_window_thread(std::function<void()> procedure) {
  // The procedure is queued to the thread that owns the toolkit, which is why callers on any
  // thread may use this; it runs when that thread's event loop reaches it.
  QMetaObject::invokeMethod(this, std::move(procedure), Qt::QueuedConnection);
}

// As with any std::thread, the caller must join or detach the thread it gets back.
std::thread QtToolkit::start_thread(std::function<void()> procedure) { return std::thread(std::move(procedure)); }

std::int64_t QtToolkit::uptime_ms() {
  // steady_clock never goes back, but its starting point is unspecified, so only differences
  // between these values mean anything.
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

LocalDateTime QtToolkit::local_date_time() {
  const QDateTime now = QDateTime::currentDateTime();
  const QDate date = now.date();
  const QTime time = now.time();
  // Months and days count from 1, as QDate gives them.
  return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
}

std::filesystem::path QtToolkit::program_folder() {
  // Goes through encodeName, like to_system_path, so the folder keeps the system's bytes.
  return std::filesystem::path(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
}

// A handle is the control's index plus 1, so index 0 gets handle 1 and no control gets handle 0.
WindowHandle QtToolkit::window_handle(Control control) { return index_of(control) + 1; }

void QtToolkit::accept_dropped_files(WindowHandle window, bool accept) {
  // Only the main window takes drops; handles of other controls are ignored.
  if (window == window_handle(Control::主窗口)) window_->setAcceptDrops(accept);
}

WindowMessageInterceptor* QtToolkit::set_message_interceptor(WindowHandle window,
                                                             WindowMessageInterceptor* interceptor) {
  // Any other handle gets nullptr and installs nothing.
  if (window != window_handle(Control::主窗口)) return nullptr;
  return interception_->replace(interceptor);
}

}  // namespace tarnlow
