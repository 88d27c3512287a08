#pragma once

#include <string>
#include <string_view>

#include "ui/window_operations.h"

namespace tarnlow {

// Makes the main window accept files dropped on it. While registered it stands in
// front of the window's own message handling, through the toolkit's interception
// hook: it takes the drop message, hands every dropped path in order to its drop
// procedure, and passes every other message on unchanged.
class FileDropReceiver : public WindowMessageInterceptor {
 public:
  using DropProcedure = int (*)(std::string_view path);
  enum class State { unbound, registered, unregistered };

  FileDropReceiver() = default;
  FileDropReceiver(const FileDropReceiver&) = delete;
  FileDropReceiver& operator=(const FileDropReceiver&) = delete;
  // Unregisters, which does nothing once unregistered.
  virtual ~FileDropReceiver();

  virtual void register_window(WindowHandle window, DropProcedure procedure);
  virtual void unregister_window();
  MessageDisposition window_procedure(WindowHandle window, const WindowMessage& message) override;

  State state() const { return state_; }
  WindowHandle target_window() const { return target_window_; }

 private:
  WindowHandle target_window_ = 0;
  WindowMessageInterceptor* previous_procedure_ = nullptr;
  DropProcedure drop_procedure_ = nullptr;
  State state_ = State::unbound;
};

}  // namespace tarnlow
