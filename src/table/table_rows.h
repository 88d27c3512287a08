#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/encoding_code.h"
#include "base/numbering.h"

namespace tarnlow {

// A line's bytes as display text: converted from UTF-8 when the encoding is UTF-8,
// otherwise the text up to the first NUL byte.
void make_display_text(std::string_view line_bytes, EncodingCode encoding, std::string& text);
// The same in the encoding of the document on view.
void make_display_text(std::string_view line_bytes, std::string& text);

// A line of the content being loaded, as display text, into current_line.
void read_display_line(LineNumber line);
// A line of all_lines, as display text, into current_line.
void stored_display_line(LineNumber line);

// Splits current_line and appends it to the table as one row under its number.
void append_table_row(DataRow row);

}  // namespace tarnlow
