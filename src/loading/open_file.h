#pragma once

#include <string_view>

namespace tarnlow {

// The toolbar button and the (hidden) open button.
void open_with_dialog();
// A file named on the command line: checked and opened exactly as the same file
// chosen in the dialog is.
void open_named_file(std::string_view path);
// Makes `path` the current file and opens it; a load that is cancelled or cannot
// read the file leaves the program as it was before.
void open_file_at(std::string_view path);

// A file dropped on the window: checked, then opened as a chosen file is; always 0.
int open_dropped_file(std::string_view path);

// The two forced-encoding radio buttons: reload the current file as UTF-8 or ANSI.
void force_utf8_rendering();
void force_ansi_rendering();

// Shows the not-finished message and answers true while a load sequence, the
// background load, a filter or an export runs: only one of them may use the
// document at a time.
bool refuse_open_while_busy();

}  // namespace tarnlow
