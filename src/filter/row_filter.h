#pragma once

namespace tarnlow {

// The filter button: starts the progress timer, empties the page box and filters.
void handle_filter_click();
// Replaces the table's rows with the data rows of the whole file whose chosen field
// passes the chosen operator's test against the value.
void run_filter();
// The progress timer: copies the filter's progress into the progress bar.
void handle_progress_tick();

}  // namespace tarnlow
