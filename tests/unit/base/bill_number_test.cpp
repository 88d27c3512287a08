/*
 * Tests the reader of bill numbers: read_bill_number turns a text into a BillNumber or refuses it,
 * and every other call here works on a number it accepted. One table fixes which written forms are
 * accepted and how each prints back through plain_text. A second table checks that compare_values
 * and append_order_key put each pair in the same order both ways round, including numbers far
 * beyond a double's range. The last checks count significant digits, find the nearest double and
 * pad the decimals that plain_text prints.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "base/bill_number.h"

namespace tarnlow::testing {
namespace {

// The number a value reads as, written back plainly; nothing for a value that is
// no number.
std::optional<std::string> read_as(std::string_view text) {
  BillNumber number;
  // A refused text gives nothing, whatever the reader may have left in number, so the table can
  // say std::nullopt for every refusal.
  if (!read_bill_number(text, number)) return std::nullopt;
  // With no decimals asked, the text keeps the decimals as read: "12.30" prints as "12.30", not
  // "12.3".
  return plain_text(number, 0);
}

// UTF-8 bytes: full-width forms U+FF01 to U+FF5E are EF BC 81 to EF BD 9E (１ EF BC 91,
// ２ EF BC 92, ， EF BC 8C, ． EF BC 8E, － EF BC 8D, （ EF BC 88, ） EF BC 89,
// ＄ EF BC 84), the ideographic space is E3 80 80, ¥ C2 A5, ￥ EF BF A5, 元 E5 85 83.
TEST(BillNumber, ReadsTheFormsBillsWriteAndNothingElse) {
  struct Case {
    const char* name;
    std::string_view text;
    // std::nullopt for a text that must be refused; otherwise the exact plain text expected back.
    std::optional<std::string> number;
  };
  // clang-format off
  const Case cases[] = {
      {"digits", "1234", "1234"},
      {"decimals kept as written", "12.30", "12.30"},
      {"a sign", "-7.5", "-7.5"},
      {"a plus sign", "+7", "7"},
      {"thousands separators", "1,234,567.89", "1234567.89"},
      {"one to three digits before the first separator", "12,345", "12345"},
      {"yen sign", "\xc2\xa5" "8", "8"},
      {"full-width yen sign", "\xef\xbf\xa5" "8.00", "8.00"},
      {"dollar sign", "$0.99", "0.99"},
      {"sign before the currency", "-$5", "-5"},
      {"yuan after", "35\xe5\x85\x83", "35"},
      {"currency and yuan", "\xc2\xa5" "1,000.5\xe5\x85\x83", "1000.5"},
      {"parentheses are negative", "(12.30)", "-12.30"},
      {"parentheses around a currency", "($1,200)", "-1200"},
      {"blanks around", " \t42\t ", "42"},
      {"ideographic spaces around", "\xe3\x80\x80" "42" "\xe3\x80\x80", "42"},
      {"full-width digits", "\xef\xbc\x91\xef\xbc\x92", "12"},
      {"full-width minus, separator and point", "\xef\xbc\x8d\xef\xbc\x91\xef\xbc\x8c\xef\xbc\x92\xef\xbc\x92\xef\xbc\x92\xef\xbc\x8e\xef\xbc\x95", "-1222.5"},
      {"full-width parentheses and dollar", "\xef\xbc\x88\xef\xbc\x84\xef\xbc\x93\xef\xbc\x89", "-3"},
      {"leading zeros", "007", "7"},
      {"leading zeros before decimals", "-007.50", "-7.50"},
      {"only zeros before the point", "000.10", "0.10"},
      {"zero is never negative", "-0.00", "0.00"},
      {"a point without decimals", "5.", std::nullopt},
      {"decimals without a whole part", ".5", std::nullopt},
      {"a separator in a group of two", "12,34", std::nullopt},
      {"four digits before a separator", "1234,567", std::nullopt},
      {"separators after the point", "1.234,5", std::nullopt},
      {"a separator at the end", "12,", std::nullopt},
      {"two signs", "--5", std::nullopt},
      {"a sign alone", "-", std::nullopt},
      {"text after decimals", "12.5x", std::nullopt},
      {"a sign after the currency", "$-5", std::nullopt},
      {"a sign inside parentheses", "(-5)", std::nullopt},
      {"an unclosed parenthesis", "(5", std::nullopt},
      {"a blank inside", "1 000", std::nullopt},
      {"an exponent", "1e5", std::nullopt},
      {"text after", "12abc", std::nullopt},
      {"a currency alone", "\xc2\xa5", std::nullopt},
      {"empty", "", std::nullopt},
      {"blanks only", " \xe3\x80\x80 ", std::nullopt},
      {"a NUL inside", std::string_view("1\0" "2", 3), std::nullopt},
      {"more digits than any integer holds", "123456789012345678901234567890123456789012345",
       "123456789012345678901234567890123456789012345"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The loop shares one EXPECT line for every row, so the trace name is what tells a failing row
    // apart.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_as(c.text), c.number);
  }
}

// Compared directly and by their order keys, which must agree.
TEST(BillNumber, ComparesByValueAndKnowsWhatADoubleHolds) {
  struct Case {
    std::string a;
    std::string b;
    // The sign of compare_values(a, b): -1, 0 or 1.
    int order;  // of a against b
  };
  // Four hundred zeros put these numbers far outside a double's range, so their order can only
  // come from their digits.
  const std::string zeros(400, '0');
  const Case cases[] = {
      {"1.5", "1.50", 0},
      {"-0", "0.0", 0},
      {"2", "10", -1},
      {"-2", "-10", 1},
      {"-1", "0", -1},
      {"0.05", "0.5", -1},
      {"99.999", "100", -1},
      {"(3)", "-3.00", 0},
      // Twenty digits: one double stands for both.
      {"12345678901234567890", "12345678901234567891", -1},
      {"-12345678901234567890", "-12345678901234567891", 1},
      // One number's digits begin the other's.
      {"1.2", "1.25", -1},
      {"-1.2", "-1.25", 1},
      {"12", "12.5", -1},
      {"-12", "-12.5", 1},
      {"0.015", "0.15", -1},
      {"-0.015", "-0.15", 1},
      // Beyond what a double holds, both ways.
      {"1" + zeros, "2" + zeros, -1},
      {"-1" + zeros, "-2" + zeros, 1},
      {"0." + zeros + "1", "0", 1},
      {"-0." + zeros + "1", "0." + zeros + "1", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " against " + c.b);
    BillNumber a;
    BillNumber b;
    ASSERT_TRUE(read_bill_number(c.a, a));
    ASSERT_TRUE(read_bill_number(c.b, b));
    const std::strong_ordering order = compare_values(a, b);
    // The strong_ordering is folded to -1, 0 or 1 so that it can be checked against the case's
    // int.
    EXPECT_EQ(order < 0 ? -1 : order > 0 ? 1 : 0, c.order);
    // Swapping the arguments must flip the order: 0 <=> order turns less into greater and leaves
    // equal alone.
    EXPECT_EQ(compare_values(b, a), 0 <=> order);
    std::string key_a;
    std::string key_b;
    append_order_key(a, key_a);
    append_order_key(b, key_b);
    // The order keys compared as plain byte strings must give exactly the order compare_values
    // gives.
    EXPECT_EQ(key_a <=> key_b, order);
    // No order key may hold a NUL byte, checked for every case.
    EXPECT_EQ(key_a.find('\0'), std::string::npos);
  }

  struct Digits {
    std::string text;
    // Leading zeros and zeros after the last nonzero decimal are not counted, but zeros of the
    // whole part are: "0.0100" has 1, "1200" has 4, and "0" has none.
    int significant;
    // A number past a double's range comes out as plus or minus HUGE_VAL, and one too small comes
    // out as a zero that keeps its sign.
    double nearest;
  };
  const Digits digits[] = {{"0", 0, 0.0},
                           {"0.0100", 1, 0.01},
                           {"1200", 4, 1200.0},
                           {"-12.30", 3, -12.3},
                           {"0.1", 1, 0.1},
                           {"123456789012345678", 18, 123456789012345678.0},
                           {"1" + zeros, 401, HUGE_VAL},
                           {"-1" + zeros, 401, -HUGE_VAL},
                           {"0." + zeros + "1", 1, 0.0},
                           {"-0." + zeros + "1", 1, -0.0}};
  for (const Digits& d : digits) {
    SCOPED_TRACE(d.text);
    BillNumber number;
    ASSERT_TRUE(read_bill_number(d.text, number));
    EXPECT_EQ(significant_digits(number), d.significant);
    EXPECT_EQ(nearest_double(number), d.nearest);
  }
}

TEST(BillNumber, PlainTextPadsToTheDecimalsAsked) {
  BillNumber number;
  // The parentheses make the number negative, and the thousands separator is dropped.
  ASSERT_TRUE(read_bill_number("(1,234.5)", number));
  EXPECT_EQ(plain_text(number, 0), "-1234.5");
  // Asking for more decimals than were read pads the number with zeros: 1234.5 with 3 decimals
  // asked prints as "-1234.500".
  EXPECT_EQ(plain_text(number, 3), "-1234.500");
  ASSERT_TRUE(read_bill_number("0.07", number));
  // Asking for fewer decimals than were read never cuts any off: "0.07" with 1 decimal asked stays
  // "0.07".
  EXPECT_EQ(plain_text(number, 1), "0.07");
  EXPECT_EQ(plain_text(number, 4), "0.0700");
}

}  // namespace
}  // namespace tarnlow::testing
