/*
 * Formats 64-bit integers as decimal text, plain or comma-grouped.
 */
#include "base/number_text.h"

namespace tarnlow {

std::string decimal_text(std::int64_t value) { return std::to_string(value); }

std::string grouped_decimal_text(std::int64_t value) {
  const std::string digits = std::to_string(value < 0 ? -value : value);
  std::string grouped = value < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit followed by a multiple of three digits: 1234567 gives
    // 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(digits[i]);
  }
  return grouped;
}

}  // namespace tarnlow
