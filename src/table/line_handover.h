#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/document_file.h"

namespace tarnlow {

// The status text of a finished background load: whole seconds and the rate in
// records a second, both rounded down; a rate of 0 when no millisecond passed.
std::string full_load_report(std::int64_t line_count, std::int64_t elapsed_ms);

// What the status bar says of a quote that never closed, on this line of the file
// (counted from 1); nothing when every quote closed.
std::string unclosed_quote_note(std::optional<std::int64_t> line);

// The last step of a load, on the window thread: the records found in the whole
// file become all_lines, the status bar reports the time the load took (with the
// note of an unclosed quote, then `corrections`, the decisions the whole file
// overturned), the seven buttons come back and the document is marked idle.
void finish_loading(const std::shared_ptr<const DocumentRecords>& records, std::string_view corrections);

// Body of the background thread: hands the records the scan found in the document
// being loaded to the window thread, which makes them all_lines, reports the time
// the load took, enables the filter, export and page buttons and marks the
// document idle.
void hand_over_loaded_lines();

}  // namespace tarnlow
