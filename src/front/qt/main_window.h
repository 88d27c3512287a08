#pragma once

#include <array>
#include <functional>
#include <utility>
#include <vector>

#include <QLabel>
#include <QTabWidget>
#include <QToolBar>
#include <QWidget>

#include "front/qt/table_model.h"
#include "front/qt/window_layout.h"
#include "ui/form.h"

namespace tarnlow {

// The main window with the form's controls, built from form_controls(): each at
// its place and size, with its text, font and initial state. It has no behaviour:
// the toolkit connects its controls to the program's events.
//
// The children of the tab control are placed, like those of the group boxes,
// relative to the tab control's own rectangle (so the encoding label sits in the
// row of the tab headers), and are shown only while their page is current.
//
// The window opens at the form's size, its smallest. Made larger, it gives the
// extra room to the controls that reach across the middle of their parents and
// keeps every other control at its distance to the nearer edge (anchoring_of).
//
// NOTE: moc cannot read the Chinese names of the controls, so no class whose
// header includes the form declares Q_OBJECT: they report through callbacks and
// lambdas, not signals of their own.
class MainWindow final : public QWidget {
 public:
  MainWindow();

  // nullptr for the controls without a face: the timers and the file dialog.
  QWidget* control(Control control) const { return controls_[index_of(control)]; }
  // The control a widget belongs to: itself or the nearest of its parents that is
  // a control; the window for any other.
  Control control_of(const QWidget* widget) const;
  template <typename Widget>
  Widget* control_as(Control id) const {
    return qobject_cast<Widget*>(control(id));
  }
  QToolBar* toolbar() const { return control_as<QToolBar>(Control::工具条1); }
  QTabWidget* tabs() const { return control_as<QTabWidget>(Control::选择夹); }
  QLabel* status_part(int part) const { return status_parts_[static_cast<std::size_t>(part)]; }
  TableModel* table_model() const { return table_model_; }

  // Runs each time the window is asked to close; the window then closes.
  void set_close_handler(std::function<void()> handler) { close_handler_ = std::move(handler); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* create_control(const ControlSpec& spec);
  QWidget* create_toolbar(const ControlSpec& spec, QWidget* parent);
  QWidget* create_edit_box(const ControlSpec& spec, QWidget* parent);
  QWidget* create_status_bar(QWidget* parent);
  void show_children_of_page(int page);
  void anchor(QWidget* widget, const Rect& place, QSize parent_place);

  // A widget's place at the form's size, and how it follows its parent's growth.
  struct Anchored {
    QWidget* widget;
    QRect initial;
    Anchoring anchoring;
    QSize parent_initial;
  };

  std::array<QWidget*, kControlCount> controls_{};
  std::array<QLabel*, 2> status_parts_{};
  std::vector<const ControlSpec*> tab_page_children_;
  // Parents before their children, so that a child follows its parent's new size.
  std::vector<Anchored> anchored_;
  TableModel* table_model_;
  std::function<void()> close_handler_;
};

}  // namespace tarnlow
