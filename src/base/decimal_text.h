#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnlow {

// Plain decimal digits: "1234".
std::string decimal_text(std::int64_t value);
// Decimal digits with "," between groups of three from the right: "1,234".
std::string grouped_decimal_text(std::int64_t value);
// The whole number a user typed into a box: blanks around it and one sign
// allowed; a number too large to hold stands for the largest of its sign.
// Nothing for any other text.
std::optional<std::int64_t> typed_whole_number(std::string_view text);

}  // namespace tarnlow
