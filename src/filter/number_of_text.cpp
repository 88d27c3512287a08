#include "filter/number_of_text.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cstddef>
#include <string>

#include "base/utf8.h"

namespace tarnlow {
namespace {

// Reads a text one character at a time, turning full-width forms into ASCII.
class NarrowedCharacters {
 public:
  NarrowedCharacters(std::string_view text, EncodingCode encoding)
      : text_(text), utf8_(encoding == EncodingCode::utf8) {}

  // The next character as one byte; 0 for a character that has no ASCII form or
  // at the end (no character of interest is 0).
  char peek() const {
    if (position_ >= text_.size()) return 0;
    const auto lead = static_cast<unsigned char>(text_[position_]);
    if (lead < 0x80) return static_cast<char>(lead);
    return utf8_ ? narrowed_utf8() : narrowed_ansi();
  }

  void advance() {
    if (position_ >= text_.size()) return;
    if (static_cast<unsigned char>(text_[position_]) < 0x80) {
      ++position_;
    } else if (utf8_) {
      const auto* p = reinterpret_cast<const utf8::Byte*>(text_.data() + position_);
      utf8::next(p, reinterpret_cast<const utf8::Byte*>(text_.data() + text_.size()));
      position_ = static_cast<std::size_t>(reinterpret_cast<const char*>(p) - text_.data());
    } else {
      position_ += 2;
    }
  }

 private:
  unsigned char at(std::size_t offset) const {
    return position_ + offset < text_.size() ? static_cast<unsigned char>(text_[position_ + offset]) : 0;
  }

  // A3 A1 to A3 FE are the full-width forms, A1 A1 the ideographic space.
  char narrowed_ansi() const {
    const unsigned char lead = at(0);
    const unsigned char trail = at(1);
    if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) return static_cast<char>(trail - 0x80);
    if (lead == 0xA1 && trail == 0xA1) return ' ';
    return 0;
  }

  // EF BC 81 to EF BD 9E are U+FF01 to U+FF5E, E3 80 80 is U+3000.
  char narrowed_utf8() const {
    const unsigned char lead = at(0);
    const unsigned char second = at(1);
    const unsigned char third = at(2);
    if (lead == 0xEF && second == 0xBC && third >= 0x81 && third <= 0xBF) return static_cast<char>(third - 0x80 + 0x20);
    if (lead == 0xEF && second == 0xBD && third >= 0x80 && third <= 0x9E) return static_cast<char>(third - 0x80 + 0x60);
    if (lead == 0xE3 && second == 0x80 && third == 0x80) return ' ';
    return 0;
  }

  std::string_view text_;
  bool utf8_;
  std::size_t position_ = 0;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

double number_of_text(std::string_view text, EncodingCode encoding) {
  NarrowedCharacters characters(text, encoding);
  while (characters.peek() == ' ' || characters.peek() == '\t') characters.advance();

  // Collect the longest prefix that reads as a number; `accepted` marks how much of
  // it is a complete number so far ("1e" is the number 1 followed by an "e").
  std::string number;
  std::size_t accepted = 0;
  auto take = [&] {
    number.push_back(characters.peek());
    characters.advance();
  };
  if (characters.peek() == '+' || characters.peek() == '-') take();
  bool has_digits = false;
  while (is_digit(characters.peek())) {
    take();
    has_digits = true;
  }
  if (characters.peek() == '.') {
    take();
    while (is_digit(characters.peek())) {
      take();
      has_digits = true;
    }
  }
  if (!has_digits) return 0.0;
  accepted = number.size();
  if (characters.peek() == 'e' || characters.peek() == 'E') {
    take();
    if (characters.peek() == '+' || characters.peek() == '-') take();
    bool has_exponent_digits = false;
    while (is_digit(characters.peek())) {
      take();
      has_exponent_digits = true;
    }
    if (has_exponent_digits) accepted = number.size();
  }
  number.resize(accepted);

  // from_chars takes no leading plus sign.
  const bool negative = number.front() == '-';
  const std::size_t digits_start = number.front() == '+' || negative ? 1 : 0;
  double value = 0.0;
  const auto [end, error] = std::from_chars(number.data() + digits_start, number.data() + number.size(), value);
  if (error == std::errc::result_out_of_range) {
    // Too large or too small for a double: strtod in the C locale says which
    // (infinity or zero), where from_chars leaves the value alone.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    value = strtod_l(number.c_str() + digits_start, nullptr, c_locale);
  }
  return negative ? -value : value;
}

}  // namespace tarnlow
