/*
 * Formats 64-bit whole numbers as plain or comma-grouped decimal text, and reads back a whole
 * number typed into a box, accepting only blanks, one sign and digits.
 */
#include "base/decimal_text.h"

#include <charconv>
#include <limits>

namespace tarnlow {

std::string decimal_text(std::int64_t value) { return std::to_string(value); }

std::string grouped_decimal_text(std::int64_t value) {
  const std::string digits = std::to_string(value < 0 ? -value : value);
  std::string grouped = value < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit whose count of digits to its right is a multiple of three:
    // for "12345" that is before index 2, giving "12,345".
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(digits[i]);
  }
  return grouped;
}

std::optional<std::int64_t> typed_whole_number(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  const bool negative = text.front() == '-';
  if (text.front() == '-' || text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::int64_t number = 0;
  // Only an out-of-range result replaces the number; a negative one then becomes minus the largest
  // value.
  if (std::from_chars(text.data(), text.data() + text.size(), number).ec == std::errc::result_out_of_range) {
    number = std::numeric_limits<std::int64_t>::max();
  }
  return negative ? -number : number;
}

}  // namespace tarnlow
