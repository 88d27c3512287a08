#include "front/qt/key_translation.h"

#include <QCoreApplication>

#include "app/event_wiring.h"

namespace tarnlow {

Key key_of(const QKeyEvent& event) {
  // The keypad's Enter and keys arrive with the keypad modifier; they count as the
  // main keyboard's.
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  const bool alone = modifiers == Qt::NoModifier;
  const bool with_ctrl = modifiers == Qt::ControlModifier;
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return alone ? Key::enter : Key::other;
    case Qt::Key_O: return with_ctrl ? Key::ctrl_o : Key::other;
    case Qt::Key_PageDown: return with_ctrl ? Key::ctrl_page_down : Key::other;
    case Qt::Key_PageUp: return with_ctrl ? Key::ctrl_page_up : Key::other;
    case Qt::Key_Home: return with_ctrl ? Key::ctrl_home : Key::other;
    case Qt::Key_End: return with_ctrl ? Key::ctrl_end : Key::other;
    default: return Key::other;
  }
}

KeyTranslation::KeyTranslation(MainWindow* window) : QObject(window), window_(window) {
  QCoreApplication::instance()->installEventFilter(this);
}

bool KeyTranslation::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  // A key the focused control leaves goes on to its parents; it is looked at only
  // once, on its way to the focused control. Keys of other windows (the dialogs)
  // are theirs.
  QWidget* focused = window_->focusWidget();
  if (widget != (focused != nullptr ? focused : window_)) return false;
  const Key key = key_of(static_cast<const QKeyEvent&>(*event));
  const Control focus = window_->control_of(widget);
  if (!handles_key(focus, key)) return false;
  deliver_key(focus, key);
  return true;
}

}  // namespace tarnlow
