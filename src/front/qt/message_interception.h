#pragma once

#include <QObject>
#include <QWidget>

#include "ui/window_operations.h"

namespace tarnlow {

// Puts a WindowMessageInterceptor in front of a window's own event handling, as
// an event filter on it. Dropped files become a files_dropped message; every other
// event is offered as an `other` message and goes on to the window unless the
// interceptor has handled it. Drags that carry URLs are accepted while the window
// accepts drops.
class MessageInterception final : public QObject {
 public:
  MessageInterception(QWidget* window, WindowHandle handle);

  // Installs the interceptor (nullptr removes it) and returns the one it replaces.
  WindowMessageInterceptor* replace(WindowMessageInterceptor* interceptor);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
  WindowHandle handle_;
  WindowMessageInterceptor* interceptor_ = nullptr;
};

}  // namespace tarnlow
