#pragma once

#include <cstddef>
#include <string_view>

namespace tarnlow {

// How long a UTF-8 text is in code page 936 bytes, the measure the table's column
// widths are made from: a character code page 936 holds counts its one or two
// bytes; one it lacks counts 2 when it is East Asian wide or full-width, else 1.
std::size_t ansi_length(std::string_view utf8);

}  // namespace tarnlow
