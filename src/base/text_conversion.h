#pragma once

// Conversions between code page 936 (the program's internal text), UTF-8 and
// UTF-16. Code page 936 is Windows' mapping, generated from data/cp936-to-unicode.tsv.
// All functions keep no state and are safe to call from any thread.

#include <string>
#include <string_view>

namespace tarnlow {

enum class CodePage { utf8 = 65001, ansi = 936 };

// The bytes up to the first NUL byte: a text ends there, so every conversion and
// every reader of a line as text stops at it.
std::string_view text_before_nul(std::string_view bytes);

// UTF-16 little-endian units of the bytes, ending with one zero unit; empty when
// the bytes are empty or begin with NUL. Conversion stops at the first NUL byte.
std::string to_utf16(std::string_view bytes, CodePage code_page);
// The bytes in the code page of UTF-16 little-endian units, without terminator;
// empty when the first unit is zero. Conversion stops at the first zero unit.
std::string from_utf16(std::string_view utf16le, CodePage code_page);

// UTF-8 to code page 936. Invalid UTF-8 becomes U+FFFD per maximal invalid
// subsequence; a character code page 936 cannot hold becomes one '?'; a NUL byte
// ends the conversion.
std::string utf8_to_ansi(std::string_view utf8);
void append_utf8_as_ansi(std::string_view utf8, std::string& out);

// Code page 936 to UTF-8 without byte-order mark. A lead byte without a valid
// trail byte becomes U+FFFD; a NUL byte ends the conversion.
std::string ansi_to_utf8(std::string_view ansi);
void append_ansi_as_utf8(std::string_view ansi, std::string& out);

// Code page 936 to and from UTF-16 code units, for toolkits that hold Unicode.
std::u16string ansi_to_utf16(std::string_view ansi);
std::string utf16_to_ansi(std::u16string_view utf16);

// A program text written as a UTF-8 literal in the source, as code-page-936 text.
inline std::string ansi_text(std::string_view utf8_literal) { return utf8_to_ansi(utf8_literal); }

}  // namespace tarnlow
