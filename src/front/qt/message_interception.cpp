/*
 * Routes a window's Qt events to a WindowMessageInterceptor by filtering them before the window
 * handles them. replace() installs the filter when the first interceptor arrives and removes it
 * when the last one goes, so the filter runs only while an interceptor is set. eventFilter()
 * answers drags that carry URLs itself and turns a drop into a files_dropped message carrying the
 * dropped paths as system bytes. Events of any other type go to the interceptor as an empty
 * message, and a handled answer keeps them from the window.
 */
#include "front/qt/message_interception.h"

#include <string>
#include <utility>
#include <vector>

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "front/qt/qt_text.h"

namespace tarnlow {
namespace {

// Called only for DragEnter, DragMove and Drop events, whose Qt classes all derive from
// QDropEvent; the static_cast relies on that.
bool carries_urls(const QEvent* event) {
  const auto* drag = static_cast<const QDropEvent*>(event);
  return drag->mimeData() != nullptr && drag->mimeData()->hasUrls();
}

// The paths of dropped URLs, as the system's bytes: a local file as its full path, any
// other URL as its text (which no extension check lets through). Paths go whole.
std::vector<std::string> dropped_paths(const QList<QUrl>& urls) {
  std::vector<std::string> paths;
  paths.reserve(static_cast<std::size_t>(urls.size()));
  for (const QUrl& url : urls) {
    // toNativeSeparators changes a path only where the system's separator is a backslash.
    const QString path = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
    paths.push_back(to_system_path(path));
  }
  return paths;
}

}  // namespace

MessageInterception::MessageInterception(QWidget* window, WindowHandle handle)
    : QObject(window), window_(window), handle_(handle) {}

WindowMessageInterceptor* MessageInterception::replace(WindowMessageInterceptor* interceptor) {
  // The filter is installed only when the interceptor goes from none to one and removed only when
  // it goes back, so swapping one interceptor for another leaves it in place and never installs it
  // twice.
  if (interceptor_ == nullptr && interceptor != nullptr) window_->installEventFilter(this);
  if (interceptor_ != nullptr && interceptor == nullptr) window_->removeEventFilter(this);
  // Hands back the previous interceptor so that a caller can restore it later; nullptr when none
  // was set.
  return std::exchange(interceptor_, interceptor);
}

bool MessageInterception::eventFilter(QObject* watched, QEvent* event) {
  // Events of other objects, and every event while no interceptor is set, go on untouched.
  if (watched != window_ || interceptor_ == nullptr) return false;
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
      // Accepting DragEnter is what makes Qt deliver the later DragMove and Drop events; returning
      // true keeps the window from handling the drag itself.
      if (!window_->acceptDrops() || !carries_urls(event)) return false;
      static_cast<QDropEvent*>(event)->acceptProposedAction();
      return true;
    case QEvent::Drop: {
      if (!window_->acceptDrops() || !carries_urls(event)) return false;
      auto* drop = static_cast<QDropEvent*>(event);
      drop->acceptProposedAction();
      const std::vector<std::string> paths = dropped_paths(drop->mimeData()->urls());
      // The interceptor's answer is not consulted here, because the drop has already been
      // accepted.
      interceptor_->window_procedure(handle_, WindowMessage{WindowMessage::Kind::files_dropped, paths});
      return true;
    }
    // A default WindowMessage carries no detail of the event; only a handled answer swallows it.
    default: return interceptor_->window_procedure(handle_, WindowMessage{}) == MessageDisposition::handled;
  }
}

}  // namespace tarnlow
