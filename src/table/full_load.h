#pragma once

namespace tarnlow {

// Counts the pages of data rows and writes the totals label.
void update_page_label();

// Body of the background thread: splits the whole content into lines, then hands
// them to the window thread, which makes them all_lines, reports the time it took,
// enables the filter, export and page buttons and marks the document idle.
void full_load();

}  // namespace tarnlow
