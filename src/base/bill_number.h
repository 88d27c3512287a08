#pragma once

#include <compare>
#include <string>
#include <string_view>

namespace tarnlow {

// A number as bills and ledgers write amounts, kept as its decimal digits so that
// nothing is lost to binary floating point.
struct BillNumber {
  bool negative = false;
  // The digits before and after the decimal point, without separators; the whole
  // part has no leading zeros (0.5 is "5" with one decimal). Zero is never negative.
  std::string digits;
  // How many of the digits stand after the decimal point, as written: 1.50 has two.
  int decimals = 0;
};

// Whether a value holds nothing but blanks (spaces, tabs, ideographic spaces).
bool is_blank_value(std::string_view text);

// Reads a value (UTF-8) as bills write numbers: after blanks around it are trimmed
// and full-width forms (U+FF01 to U+FF5E, the ideographic space) read as their
// ASCII characters, an optional sign, an optional "¥", "￥" or "$", digits with
// optional thousands separators "," in groups of three, an optional decimal point
// with digits and an optional "元"; the same without a sign between parentheses is
// negative: "(12.30)" is -12.30. False for any other text; `number` is then
// unspecified. Reuses `number`'s storage, so reading value after value allocates
// nothing once it has grown.
bool read_bill_number(std::string_view text, BillNumber& number);

// By value: 1.5 and 1.50 are equal.
std::strong_ordering compare_values(const BillNumber& a, const BillNumber& b);

// The digits of the number that carry its value: without the whole part's leading
// zeros and the trailing zeros of its decimals; 0 for zero.
int significant_digits(const BillNumber& number);

// Appends bytes that compare as the numbers do, byte by byte, a key before any
// longer one it begins: -12.5 before -2 before 0 before 0.05 before 1.50, equal
// to 1.5. NOTE: No byte is zero, so that a key cut anywhere and padded with zeros
// still says where it ended.
void append_order_key(const BillNumber& number, std::string& key);

// The nearest double, rounded as a decimal reader rounds.
double nearest_double(const BillNumber& number);

// The number in plain decimal digits with at least `decimals` decimals, padded
// with zeros: "-1234.50".
std::string plain_text(const BillNumber& number, int decimals);

}  // namespace tarnlow
