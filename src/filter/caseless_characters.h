#pragma once

#include <string_view>

namespace tarnlow {

// Whether a character has no other case: it changes under no case mapping or
// folding, and no other character maps or folds to it. Only such characters match
// nothing but themselves when letter case is ignored, and stay themselves when a
// text is lowercased.
bool is_caseless(char32_t character);

// The longest run of caseless characters in a UTF-8 text (the first of equally
// long ones); empty when it holds none.
std::string_view longest_caseless_run(std::string_view utf8);

}  // namespace tarnlow
