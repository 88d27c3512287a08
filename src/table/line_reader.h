#pragma once

#include <cstdint>
#include <string_view>

#include "base/numbering.h"

namespace tarnlow {

// A line of the normalised content_buffer, cut by
// line_separator: exactly the element n that the background load puts into
// all_lines, up to its first NUL byte. Empty for n = 0 or past the last line.
// Reading consecutive lines costs their length: the position of the last line
// read is remembered until forget_line_positions().
std::string_view read_line(LineNumber line);
// Called whenever content_buffer is replaced or rewritten.
void forget_line_positions();

}  // namespace tarnlow
