#pragma once

namespace tarnlow {

class WindowToolkit;

// Runs the program on the given toolkit: creates the document state and the main
// window, runs the message loop, and releases everything once the window has
// been closed. Returns the process exit status.
int start_program(WindowToolkit& toolkit);

void on_main_window_created();
void on_main_window_closing();

// Asks a running background load to stop and waits for it.
void stop_background_load();

}  // namespace tarnlow
