#pragma once

#include <cstdint>
#include <string>

namespace tarnlow {

// Plain decimal digits: "1234".
std::string decimal_text(std::int64_t value);
// Decimal digits with "," between groups of three from the right: "1,234".
std::string grouped_decimal_text(std::int64_t value);

}  // namespace tarnlow
