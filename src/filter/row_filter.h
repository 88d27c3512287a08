#pragma once

#include <cstdint>
#include <string>

namespace tarnlow {

// The status text of a finished filter: whole seconds, and the rows examined a
// second rounded half away from zero; a rate of 0 when no millisecond passed or
// there were no rows.
std::string filter_report(std::int64_t rows, std::int64_t elapsed_ms);

// The filter button: starts the progress timer, empties the page box and filters.
void handle_filter_click();
// Replaces the table's rows with the data rows of the whole file whose chosen field
// passes the chosen operator's test against the value.
void run_filter();
// The progress timer: copies the filter's progress into the progress bar.
void handle_progress_tick();

}  // namespace tarnlow
