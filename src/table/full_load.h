#pragma once

#include <cstdint>
#include <string>

namespace tarnlow {

// The status text of a finished background load: whole seconds and the rate in
// lines a second, both rounded down; a rate of 0 when no millisecond passed.
std::string full_load_report(std::int64_t line_count, std::int64_t elapsed_ms);

// Counts the pages of data rows and writes the totals label.
void update_page_label();

// Called on the window thread when the lines found no memory: the document is
// still marked busy, and the caller tells the user and takes it back to a usable state.
using OutOfMemoryHandler = void (*)();

// Body of the background thread: splits the whole content into lines, then hands
// them to the window thread, which makes them all_lines, reports the time it took,
// enables the filter, export and page buttons and marks the document idle.
void full_load(OutOfMemoryHandler on_out_of_memory);

}  // namespace tarnlow
