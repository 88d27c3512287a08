/*
 * Hooks a window's messages to receive files dropped on it, handing every other message to the
 * interceptor it replaced, and opens a dropped file when its type and the delimiter allow.
 * register_window and unregister_window pair up through state_, and the destructor unregisters,
 * putting the earlier interceptor back.
 */
#include "ui/file_drop_receiver.h"

#include "loading/open_file.h"
#include "loading/path_names.h"
#include "loading/text_conversion.h"

namespace tarnlow {

FileDropReceiver::~FileDropReceiver() { unregister_window(); }

void FileDropReceiver::register_window(WindowHandle window, DropProcedure procedure) {
  // A second registration is ignored, so the interceptor saved the first time is kept.
  if (state_ == State::registered) return;
  target_window_ = window;
  drop_procedure_ = procedure;
  toolkit().accept_dropped_files(target_window_, true);
  previous_procedure_ = toolkit().set_message_interceptor(target_window_, this);
  state_ = State::registered;
}

void FileDropReceiver::unregister_window() {
  if (state_ != State::registered) return;
  // The reverse of register_window's order: the saved interceptor goes back first, then the window
  // stops accepting drops.
  toolkit().set_message_interceptor(target_window_, previous_procedure_);
  toolkit().accept_dropped_files(target_window_, false);
  state_ = State::unregistered;
}

MessageDisposition FileDropReceiver::window_procedure(WindowHandle window, const WindowMessage& message) {
  if (message.kind != WindowMessage::Kind::files_dropped) {
    // Messages other than drops go on to the replaced interceptor, or back to the toolkit when
    // there was none.
    return previous_procedure_ != nullptr ? previous_procedure_->window_procedure(window, message)
                                          : MessageDisposition::pass_on;
  }
  // Each path is handed over whole and owned by the message, so a drop handled
  // inside the load of an earlier one disturbs nothing.
  for (const std::string& path : message.dropped_paths) drop_procedure_(path);
  return MessageDisposition::handled;
}

int open_dropped_file(std::string_view dropped_path) {
  const std::string path(dropped_path);
  // Each refusal returns early, with the same 0 as a successful open.
  if (refuse_open_while_busy()) return 0;
  const std::string extension = extension_of(path);
  if (extension != ".csv" && extension != ".txt") {
    show_message(ansi_text("文件类型错误，请选择以<csv>或<txt>为扩展名的文件"));
    return 0;
  }
  if (get_text(Control::编辑框_分隔符).empty()) {
    show_message(ansi_text("请先指定分隔符"));
    return 0;
  }
  open_file_at(path);
  return 0;
}

}  // namespace tarnlow
