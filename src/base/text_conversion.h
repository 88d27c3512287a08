#pragma once

// Text inside the program is UTF-8. A document's bytes stay in its own encoding
// (UTF-8, or code page 936 with GB18030's four-byte sequences) until they are
// shown, and these conversions turn them into display text. Code page 936 is
// Windows' mapping, generated from data/cp936-to-unicode.tsv. All functions keep
// no state and are safe to call from any thread.

#include <optional>
#include <string>
#include <string_view>

namespace tarnlow {

// The bytes up to the first NUL byte: a text ends there, so every conversion and
// every reader of a line as text stops at it.
std::string_view text_before_nul(std::string_view bytes);

// Code page 936 to UTF-8: one and two bytes as Windows maps them, a GB18030
// four-byte sequence as its character; a lead byte that starts neither becomes
// U+FFFD. A NUL byte ends the conversion.
std::string ansi_to_utf8(std::string_view ansi);
void append_ansi_as_utf8(std::string_view ansi, std::string& out);

// UTF-8 as it is, with each maximal ill-formed subpart replaced by U+FFFD. A NUL
// byte ends it.
std::string utf8_repaired(std::string_view utf8);
void append_utf8_repaired(std::string_view utf8, std::string& out);

// How many bytes the code page 936 character at `at` (< ansi.size()) takes as
// ansi_to_utf8 reads it: one, two or four.
std::size_t ansi_character_size(std::string_view ansi, std::size_t at);

// The UTF-8 character at p (p < end), or U+FFFD for a maximal ill-formed subpart;
// p moves past what it read.
char32_t next_code_point(const char*& p, const char* end);

// The code-page-936 bytes of a UTF-8 text when every character of it has a one- or
// two-byte form there; nothing when one has not, or when the text is not UTF-8.
// Every byte counts, a NUL byte too: the text is a value, not a line.
std::optional<std::string> utf8_in_ansi(std::string_view utf8);

}  // namespace tarnlow
