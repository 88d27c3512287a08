#include "app/file_drop_receiver.h"

namespace tarnlow {

FileDropReceiver::~FileDropReceiver() { unregister_window(); }

void FileDropReceiver::register_window(WindowHandle window, DropProcedure procedure) {
  if (state_ == State::registered) return;
  target_window_ = window;
  drop_procedure_ = procedure;
  accept_dropped_files(target_window_, true);
  previous_procedure_ = set_message_interceptor(target_window_, this);
  state_ = State::registered;
}

void FileDropReceiver::unregister_window() {
  if (state_ != State::registered) return;
  set_message_interceptor(target_window_, previous_procedure_);
  accept_dropped_files(target_window_, false);
  state_ = State::unregistered;
}

MessageDisposition FileDropReceiver::window_procedure(WindowHandle window, const WindowMessage& message) {
  if (message.kind != WindowMessage::Kind::files_dropped) {
    return previous_procedure_ != nullptr ? previous_procedure_->window_procedure(window, message)
                                          : MessageDisposition::pass_on;
  }
  // Each path is handed over whole and owned by the message, so a drop handled
  // inside the load of an earlier one disturbs nothing.
  for (const std::string& path : message.dropped_paths) drop_procedure_(path);
  return MessageDisposition::handled;
}

}  // namespace tarnlow
