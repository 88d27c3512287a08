#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnlow {

// The mark a cell shows for each line break of its value: the table draws every
// row on one line.
inline constexpr std::string_view kLineBreakMark = "\xE2\x86\xB5";  // ↵

bool holds_line_break(std::string_view text);

// A cell's text as the table draws it: each line break (CR LF, LF or a lone CR) as
// kLineBreakMark, everything else as it is.
std::string shown_on_one_line(std::string_view text);

// Where character `character` (counted from 0) of a cell's text stands in the text
// as shown_on_one_line draws it: a CR LF is two characters but one mark.
std::int64_t shown_character(std::string_view text, std::int64_t character);

}  // namespace tarnlow
