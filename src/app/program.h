#pragma once

#include <optional>
#include <string>

namespace tarnlow {

class FileDropReceiver;
class WindowToolkit;

// Runs the program on the given toolkit: creates the document state and the main
// window, opens `file_to_open` (a path named on the command line, the system's
// bytes) once the window is up, runs the message loop, and releases everything
// once the window has been closed. Returns the process exit status.
int start_program(WindowToolkit& toolkit, const std::optional<std::string>& file_to_open = std::nullopt);

void on_main_window_created();
void on_main_window_closing();

// The receiver that makes the main window accept dropped files.
const FileDropReceiver& drop_receiver();

// Waits for the background load's thread, which never runs long.
void join_background_load();

}  // namespace tarnlow
