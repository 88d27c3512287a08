/*
 * Brackets the toolkit's message loop. start_program installs the toolkit, creates the document
 * state and main window, and opens any named file before the loop; after the loop it joins the
 * background load and releases everything in reverse order. Creating the window binds the
 * file-drop receiver to it. Closing the window unbinds the receiver and stops column work, export
 * and the background load.
 */
#include "app/program.h"

#include "app/file_drop_receiver.h"
#include "base/document_state.h"
#include "filter/export.h"
#include "loading/open_file.h"
#include "order/column_work.h"
#include "ui/window_operations.h"

namespace tarnlow {
namespace {

// Bound to the main window while it is up; unbound (and harmless) at any other time.
FileDropReceiver the_drop_receiver;

}  // namespace

const FileDropReceiver& drop_receiver() { return the_drop_receiver; }

int start_program(WindowToolkit& window_toolkit, const std::optional<std::string>& file_to_open) {
  install_toolkit(&window_toolkit);
  create_document_state();
  window_toolkit.create_main_window();
  if (file_to_open) open_named_file(*file_to_open);
  window_toolkit.run_message_loop();
  join_background_load();
  release_document_state();
  install_toolkit(nullptr);
  return 0;
}

void on_main_window_created() {
  DocumentState& doc = document();
  the_drop_receiver.register_window(window_handle(Control::主窗口), open_dropped_file);
  doc.filter_active = 0;
  doc.is_idle = 1;
  doc.encoding_code = EncodingCode::undecided;
}

void on_main_window_closing() {
  the_drop_receiver.unregister_window();
  stop_column_work();
  stop_export();
  document().background_load.stop();
}

void join_background_load() { document().background_load.join(); }

}  // namespace tarnlow
