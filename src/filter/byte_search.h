#pragma once

#include <cstddef>
#include <string_view>

namespace tarnlow {

// Whether the text's ASCII capitals count as their small letters.
enum class AsciiCase { as_is, lowered };

// Whether `needle` occurs in `text`, byte for byte; an empty needle always does.
// With AsciiCase::lowered the text is read with its ASCII capitals made small
// (and only them: the bytes of other characters stay), and the needle is given so.
// Made for the filter's short lines, sought millions of times with one needle:
// it costs nothing to set up, where a general search first studies the needle.
bool holds_bytes(std::string_view text, std::string_view needle, AsciiCase text_case = AsciiCase::as_is);
// The same, and when the needle is not found, says besides whether the text holds
// a double quote, read in the same pass.
bool holds_bytes(std::string_view text, std::string_view needle, AsciiCase text_case, bool& holds_quote);
// Where `needle` first occurs in `text` at or after `from`, byte for byte, in the
// same way; npos when it does not.
std::size_t find_bytes(std::string_view text, std::string_view needle, std::size_t from = 0);

}  // namespace tarnlow
