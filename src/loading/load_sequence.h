#pragma once

#include <cstdint>

#include "base/numbering.h"
#include "base/record_format.h"

namespace tarnlow {

inline constexpr std::int64_t LARGE_FILE_BYTES = 500000000;

enum class LoadOutcome {
  cancelled,           // the user declined the size question
  unreadable,          // the file could not be read; the user was told why
  preview_shown,       // preview-only mode stopped after the preview
  encoding_refused,    // a UTF-16 byte-order mark ended the load
  background_started,  // the first page is shown and the full load runs
  abandoned            // the file could no longer be read while its table was built;
                       // the user was told, and no document is on view
};

// Loads the file named by file_path: size question, read, encoding, preview, and
// in full mode the line ends, the first page, the totals, the field list and the
// background load of all lines.
LoadOutcome run_load_sequence();

// Makes another record the header of the document on view and rebuilds its
// columns, first page, totals and field list from it, from the records the load
// found: the file is not read again. The caller has made sure that nothing else
// uses the document and that the record exists.
void rebuild_from_header_line(RecordNumber header);

// Reads the document on view with another format and rebuilds its columns, first
// page, totals, field list and header line (the rule finds it again). Its records
// stay as the load found them unless the format may cut them otherwise (a file
// with quotes, another separator): then they are found again, reading the file
// while the window keeps answering. The caller has made sure that nothing else
// uses the document.
void rebuild_with_format(const RecordFormat& format);

}  // namespace tarnlow
