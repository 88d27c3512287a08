#pragma once

namespace tarnlow {

// The header-line box was confirmed: a line number of the document on view makes
// that line its header. Anything else (no number, no such line, no document) is
// ignored, and the box shows the current header line again. While a load, a
// filter or an export runs, a change is refused as an open is.
void apply_header_line_box();

}  // namespace tarnlow
