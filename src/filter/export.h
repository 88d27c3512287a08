#pragma once

namespace tarnlow {

// The export button: writes the table's titles and rows as a comma-separated file
// named after the moment, in the program's folder, in the source file's encoding.
void handle_export_click();

}  // namespace tarnlow
