#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tarnlow {

// The status text of a finished background load: whole seconds and the rate in
// records a second, both rounded down; a rate of 0 when no millisecond passed.
std::string full_load_report(std::int64_t line_count, std::int64_t elapsed_ms);

// What the status bar says of a quote that never closed, on this line of the file
// (counted from 1); nothing when every quote closed.
std::string unclosed_quote_note(std::optional<std::int64_t> line);

// Body of the background thread: hands the records the scan found in the document
// being loaded to the window thread, which makes them all_lines, reports the time
// the load took, enables the filter, export and page buttons and marks the
// document idle.
void hand_over_loaded_lines();

}  // namespace tarnlow
