#pragma once

namespace tarnlow {

// The export button: writes the table's titles and rows, as the bytes the file
// holds for them, to a comma-separated file named after the moment, in the
// program's folder or the user's documents folder (export_folder). The file is
// written off the window thread; the window keeps answering, and the seven
// buttons stay disabled until it is done.
void handle_export_click();

// Stops an export being written, leaving no file of it, and waits for its thread
// (the window is closing).
void stop_export();

}  // namespace tarnlow
