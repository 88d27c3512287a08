#pragma once

#include <string>
#include <string_view>

namespace tarnlow {

// Whether a character has no other case: it changes under no case mapping or
// folding, and no other character maps or folds to it. Only such characters match
// nothing but themselves when letter case is ignored, and stay themselves when a
// text is lowercased.
bool is_caseless(char32_t character);

// Which characters of a lowercased text (as RE2 lowercases the strings a regular
// expression needs) stand for themselves only. With case matched, an ASCII letter
// stands for itself and its capital, which lowering the line's ASCII letters
// finds; only i and k are also the lower case of other letters (U+0130, U+212A).
enum class LoweredLetters { caseless_only, with_ascii_letters };

bool stands_for_itself(char32_t character, LoweredLetters letters);

// The longest run of such characters in a UTF-8 text (the first of equally long
// ones); empty when it holds none.
std::string_view longest_run_standing_for_itself(std::string_view utf8, LoweredLetters letters);

// The bytes with the ASCII capitals made small, and nothing else changed.
std::string ascii_lowered(std::string_view bytes);

}  // namespace tarnlow
