#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include <QString>
#include <QTimer>
#include <QWidget>

#include "front/qt/qt_text.h"
#include "front/qt/qt_toolkit.h"

namespace tarnlow::testing {

using namespace std::chrono_literals;

inline constexpr std::chrono::milliseconds kDeadline = 20s;

// The program running on the Qt toolkit for one test: started as start_program
// starts it, but without its blocking message loop, so that the test drives the
// window. Closing the window (or the end of the test) ends it as start_program
// does: the window's will-be-destroyed event, then the release of the program's
// state. A modal dialog nobody answers is closed after a while and fails the test
// rather than hanging it.
class QtProgram {
 public:
  // Whether the program starts with what an earlier one remembered, or afresh.
  enum class Remembered { forgotten, kept };
  explicit QtProgram(Remembered remembered = Remembered::forgotten);
  ~QtProgram();
  QtProgram(const QtProgram&) = delete;
  QtProgram& operator=(const QtProgram&) = delete;

  QtToolkit& toolkit() { return toolkit_; }
  MainWindow& window() { return *toolkit_.main_window(); }
  template <typename Widget>
  Widget* control(Control id) {
    return window().control_as<Widget>(id);
  }
  // The control's text as the program reads it, shown as Qt shows it.
  QString text_of(Control id) { return to_qstring(toolkit_.get_text(id)); }

  // Opens a fixture through the toolbar's open button and the file dialog, then
  // waits for the background load.
  void open_with_dialog(const std::string& path);

 private:
  void watch_for_forgotten_dialogs();

  QtToolkit toolkit_;
  QTimer dialog_watch_;
  QWidget* open_dialog_ = nullptr;
  std::chrono::steady_clock::time_point dialog_seen_at_;
};

// Dispatches events until the condition holds; false when the deadline passes first.
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds deadline = kDeadline);

// No load sequence or background load runs.
bool document_idle();

std::string fixture_path(std::string_view name);

// Answers the next modal dialog, from inside the event loop that dialog runs.
class ModalAnswer {
 public:
  using Answer = std::function<void(QWidget& dialog)>;
  explicit ModalAnswer(Answer answer);
  bool answered() const { return answered_; }

 private:
  QTimer poll_;
  Answer answer_;
  bool answered_ = false;
};

// Answers: choose the file in the open-file dialog; press a message box's button.
ModalAnswer::Answer choose_file(std::string path);
ModalAnswer::Answer cancel_dialog();

}  // namespace tarnlow::testing
