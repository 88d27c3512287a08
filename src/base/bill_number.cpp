#include "base/bill_number.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "base/text_conversion.h"

namespace tarnlow {
namespace {

constexpr char32_t kEnd = 0;
constexpr char32_t kIdeographicSpace = 0x3000;
constexpr char32_t kFullWidthFirst = 0xFF01;
constexpr char32_t kFullWidthLast = 0xFF5E;
constexpr char32_t kFullWidthOffset = 0xFEE0;
constexpr char32_t kYenSign = 0x00A5;
constexpr char32_t kFullWidthYenSign = 0xFFE5;
constexpr char32_t kYuan = 0x5143;

// The first byte of an order key; the others are never as small.
constexpr char kNegativeClass = 1;
constexpr char kZeroClass = 2;
constexpr char kPositiveClass = 3;
// A place of the first significant digit takes five bytes of seven bits.
constexpr int kExponentBytes = 5;
constexpr std::int64_t kExponentBias = std::int64_t{1} << (7 * kExponentBytes - 1);
constexpr unsigned char kNegativeEnd = 0xFF;

bool is_blank(char32_t c) { return c == ' ' || c == '\t'; }
bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }

// The characters of a value one at a time, full-width forms read as ASCII and the
// ideographic space as a blank; kEnd after the last.
class NormalisedCharacters {
 public:
  explicit NormalisedCharacters(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) { read(); }

  char32_t current() const { return current_; }
  void advance() { read(); }
  void skip_blanks() {
    while (is_blank(current_)) read();
  }

 private:
  void read() {
    if (p_ == end_) {
      current_ = kEnd;
      return;
    }
    const auto byte = static_cast<unsigned char>(*p_);
    // A NUL inside a value would read as its end: it makes the value no number.
    if (byte < 0x80) {
      ++p_;
      current_ = byte == 0 ? char32_t{0xFFFD} : char32_t{byte};
      return;
    }
    const char32_t c = next_code_point(p_, end_);
    current_ = c == kIdeographicSpace                        ? char32_t{' '}
               : c >= kFullWidthFirst && c <= kFullWidthLast ? c - kFullWidthOffset
                                                             : c;
  }

  const char* p_;
  const char* end_;
  char32_t current_ = kEnd;
};

// Digits with optional thousands separators, then an optional decimal point with
// digits, appended to the number.
bool read_digits(NormalisedCharacters& in, BillNumber& number) {
  int group = 0;  // digits since the last separator
  bool separated = false;
  while (is_digit(in.current()) || in.current() == ',') {
    if (in.current() == ',') {
      // The first group has one to three digits, every later one three.
      if (group == 0 || group > 3 || (separated && group != 3)) return false;
      separated = true;
      group = 0;
    } else {
      number.digits.push_back(static_cast<char>(in.current()));
      ++group;
    }
    in.advance();
  }
  if (group == 0 || (separated && group != 3)) return false;
  if (in.current() != '.') return true;
  in.advance();
  while (is_digit(in.current())) {
    number.digits.push_back(static_cast<char>(in.current()));
    ++number.decimals;
    in.advance();
  }
  return number.decimals > 0;
}

// [currency] digits [. digits] [元]
bool read_amount(NormalisedCharacters& in, BillNumber& number) {
  if (in.current() == kYenSign || in.current() == kFullWidthYenSign || in.current() == '$') in.advance();
  if (!read_digits(in, number)) return false;
  if (in.current() == kYuan) in.advance();
  return true;
}

void normalise(BillNumber& number) {
  const std::size_t whole = number.digits.size() - static_cast<std::size_t>(number.decimals);
  const std::size_t zeros = std::min(number.digits.find_first_not_of('0'), whole);
  number.digits.erase(0, zeros);
  if (number.digits.find_first_not_of('0') == std::string::npos) number.negative = false;
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The form most amounts take, "-1234.50": an optional minus, digits and optional
// decimals, nothing around them. Read without looking at characters one by one;
// false for any other text, which the full reading then takes.
bool read_plain_number(std::string_view text, BillNumber& number) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) ++i;
  const std::size_t whole_begin = i;
  while (i < text.size() && is_ascii_digit(text[i])) ++i;
  const std::size_t whole_end = i;
  if (whole_end == whole_begin) return false;
  std::size_t decimals_end = whole_end;
  if (i < text.size()) {
    if (text[i] != '.') return false;
    for (++i; i < text.size() && is_ascii_digit(text[i]);) ++i;
    if (i != text.size() || i == whole_end + 1) return false;
    decimals_end = i;
  }
  // The whole part without its leading zeros, then the decimals as written.
  std::size_t first = whole_begin;
  while (first < whole_end && text[first] == '0') ++first;
  number.digits.assign(text.substr(first, whole_end - first));
  if (decimals_end > whole_end) number.digits.append(text.substr(whole_end + 1, decimals_end - whole_end - 1));
  number.decimals = static_cast<int>(decimals_end > whole_end ? decimals_end - whole_end - 1 : 0);
  number.negative = negative && number.digits.find_first_not_of('0') != std::string::npos;
  return true;
}

}  // namespace

bool is_blank_value(std::string_view text) {
  // Most values begin with a character that is no blank.
  if (!text.empty() && static_cast<unsigned char>(text.front()) < 0x80 && !is_blank(char32_t(text.front()))) {
    return false;
  }
  NormalisedCharacters in(text);
  in.skip_blanks();
  return in.current() == kEnd;
}

bool read_bill_number(std::string_view text, BillNumber& number) {
  if (read_plain_number(text, number)) return true;
  number.negative = false;
  number.digits.clear();
  number.decimals = 0;
  NormalisedCharacters in(text);
  in.skip_blanks();
  if (in.current() == '(') {
    in.advance();
    if (!read_amount(in, number) || in.current() != ')') return false;
    in.advance();
    number.negative = true;
  } else {
    if (in.current() == '-' || in.current() == '+') {
      number.negative = in.current() == '-';
      in.advance();
    }
    if (!read_amount(in, number)) return false;
  }
  in.skip_blanks();
  if (in.current() != kEnd) return false;
  normalise(number);
  return true;
}

std::strong_ordering compare_values(const BillNumber& a, const BillNumber& b) {
  if (a.negative != b.negative) return a.negative ? std::strong_ordering::less : std::strong_ordering::greater;
  const auto whole_a = static_cast<std::ptrdiff_t>(a.digits.size()) - a.decimals;
  const auto whole_b = static_cast<std::ptrdiff_t>(b.digits.size()) - b.decimals;
  std::strong_ordering magnitude = whole_a <=> whole_b;
  if (magnitude == 0) {
    // Same number of whole digits: digit by digit, the shorter padded with zeros.
    const std::size_t length = std::max(a.digits.size(), b.digits.size());
    for (std::size_t i = 0; i < length && magnitude == 0; ++i) {
      const char da = i < a.digits.size() ? a.digits[i] : '0';
      const char db = i < b.digits.size() ? b.digits[i] : '0';
      magnitude = da <=> db;
    }
  }
  if (a.negative) return 0 <=> magnitude;
  return magnitude;
}

int significant_digits(const BillNumber& number) {
  const std::size_t first = number.digits.find_first_not_of('0');
  if (first == std::string::npos) return 0;
  const std::size_t last = number.digits.find_last_not_of('0');
  const std::size_t whole = number.digits.size() - static_cast<std::size_t>(number.decimals);
  // Trailing zeros of the whole part carry value; those of the decimals do not.
  return static_cast<int>(std::max(last + 1, whole) - first);
}

void append_order_key(const BillNumber& number, std::string& key) {
  const std::size_t first = number.digits.find_first_not_of('0');
  if (first == std::string::npos) {
    key.push_back(kZeroClass);
    return;
  }
  const bool negative = number.negative;
  key.push_back(negative ? kNegativeClass : kPositiveClass);
  // The place of the first significant digit: 1 for 1.5, 0 for 0.15, -1 for 0.015.
  const auto whole = static_cast<std::int64_t>(number.digits.size()) - number.decimals;
  const auto exponent = static_cast<std::uint64_t>(whole - static_cast<std::int64_t>(first) + kExponentBias);
  // Seven bits a byte with the high bit set, so that no byte is zero; a negative
  // number's turned round, as are its digits: the larger its magnitude, the earlier.
  for (int shift = 7 * (kExponentBytes - 1); shift >= 0; shift -= 7) {
    const auto bits = static_cast<unsigned char>(exponent >> shift & 0x7F);
    key.push_back(static_cast<char>(0x80 | (negative ? 0x7F - bits : bits)));
  }
  // Two digits a byte, 1 to 100; an odd last digit is paired with 0.
  const std::size_t last = number.digits.find_last_not_of('0');
  for (std::size_t i = first; i <= last; i += 2) {
    const int pair = 1 + 10 * (number.digits[i] - '0') + (i + 1 <= last ? number.digits[i + 1] - '0' : 0);
    key.push_back(static_cast<char>(negative ? 101 - pair : pair));
  }
  // A negative number that ends where another goes on is the larger.
  if (negative) key.push_back(static_cast<char>(kNegativeEnd));
}

double nearest_double(const BillNumber& number) {
  // Small enough numbers take the exact quotient of two exact doubles, which is
  // rounded once; any other goes through the library's decimal reader.
  // 10^0 to 10^22 are the powers of ten a double holds exactly.
  static constexpr auto kExactPowers = [] {
    std::array<double, 23> powers{};
    double power = 1;
    for (double& p : powers) {
      p = power;
      power *= 10;
    }
    return powers;
  }();
  if (number.digits.size() <= 15 && static_cast<std::size_t>(number.decimals) < kExactPowers.size()) {
    std::int64_t units = 0;
    for (const char digit : number.digits) units = units * 10 + (digit - '0');
    const double value = static_cast<double>(units) / kExactPowers[static_cast<std::size_t>(number.decimals)];
    return number.negative ? -value : value;
  }
  const std::string text = plain_text(number, 0);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) {
    // Too large for a double reads as infinity; too small, without a whole part, as zero.
    const double magnitude = number.digits.size() == static_cast<std::size_t>(number.decimals) ? 0.0 : HUGE_VAL;
    return number.negative ? -magnitude : magnitude;
  }
  return value;
}

std::string plain_text(const BillNumber& number, int decimals) {
  const std::size_t whole = number.digits.size() - static_cast<std::size_t>(number.decimals);
  std::string text = number.negative ? "-" : "";
  text.append(whole == 0 ? std::string_view("0") : std::string_view(number.digits).substr(0, whole));
  const int shown = std::max(decimals, number.decimals);
  if (shown == 0) return text;
  text.push_back('.');
  text.append(number.digits, whole);
  text.append(static_cast<std::size_t>(shown - number.decimals), '0');
  return text;
}

}  // namespace tarnlow
