#pragma once

#include <QKeyEvent>
#include <QObject>

#include "front/qt/main_window.h"
#include "ui/events.h"

namespace tarnlow {

// The program's key for a key press: Return or Enter alone, or Ctrl with O,
// PageDown, PageUp, Home or End; `other` for anything else.
Key key_of(const QKeyEvent& event);

// Hands the keys the program acts on in the main window to the program, with the
// control that has the focus, and keeps them from that control; every other key
// reaches the control as it would without the program. Watches the whole
// application, so that a key is seen before the focused control takes it (a line
// edit takes Ctrl+Home, the table Ctrl+PageDown).
class KeyTranslation final : public QObject {
 public:
  explicit KeyTranslation(MainWindow* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  MainWindow* window_;
};

}  // namespace tarnlow
