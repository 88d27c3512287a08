/*
 * Checks DecimalSum, which adds BillNumbers read from text, prints the exact total with text() and
 * prints a mean over a given count with mean_text(). The cases fix the printing rules: the sum
 * keeps as many decimals as the value with the most, and the mean keeps two more, rounded half
 * away from zero. A sum that overflows stays overflowed, passes that on to any sum it is added to,
 * and has no mean.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/bill_number.h"
#include "base/decimal_sum.h"

namespace tarnlow::testing {
namespace {

// Every text must read as a BillNumber; a failed read is reported together with the text that
// failed.
DecimalSum sum_of(const std::vector<std::string>& values) {
  DecimalSum sum;
  BillNumber number;
  for (const std::string& value : values) {
    EXPECT_TRUE(read_bill_number(value, number)) << value;
    sum.add(number);
  }
  return sum;
}

// Ten million exact additions of 0.01 must come to 100000.00 with no drift; the mean, 100000.00 /
// 10'000'000 = 0.01, is printed with two more decimals than the sum.
TEST(DecimalSum, TenMillionCentsMakeExactlyOneHundredThousand) {
  DecimalSum sum;
  BillNumber cent;
  ASSERT_TRUE(read_bill_number("0.01", cent));
  for (int i = 0; i < 10'000'000; ++i) sum.add(cent);
  EXPECT_EQ(sum.text(), "100000.00");
  EXPECT_EQ(sum.mean_text(10'000'000), "0.0100");
}

TEST(DecimalSum, SumsAndMeansOnATableOfCases) {
  struct Case {
    const char* name;
    std::vector<std::string> values;
    std::string sum;
    std::optional<std::string> mean;
  };
  // For example, -1 and seven zeros give a sum of -1 and a mean of -1/8 = -0.125, which at two
  // decimals rounds away from zero to -0.13; the 38-digit sum still fits, yet its mean is expected
  // to be nullopt.
  const Case cases[] = {
      {"a tenth and two tenths", {"0.1", "0.2"}, "0.3", "0.150"},
      {"the most decimals among the values", {"1", "2.5", "0.125"}, "3.625", "1.20833"},
      {"negative and parenthesised", {"(12.30)", "-1", "4"}, "-9.30", "-3.1000"},
      {"a mean's half rounds away from zero", {"0.01", "0.02"}, "0.03", "0.0150"},
      {"a negative mean's half rounds away from zero", {"-1", "0", "0", "0", "0", "0", "0", "0"}, "-1", "-0.13"},
      {"a positive mean's half", {"1", "0", "0", "0", "0", "0", "0", "0"}, "1", "0.13"},
      {"thirds round down", {"1", "0", "0"}, "1", "0.33"},
      {"two thirds round up", {"2", "0", "0"}, "2", "0.67"},
      {"zero", {"-0.00"}, "0.00", "0.0000"},
      // The most digits a machine word holds, and one more.
      {"nineteen and twenty digits",
       {"9999999999999999999", "-99999999999999999999.9"},
       "-90000000000000000000.9",
       "-45000000000000000000.450"},
      {"thirty-eight digits",
       {"99999999999999999999999999999999999999", "-1"},
       "99999999999999999999999999999999999998",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecimalSum sum = sum_of(c.values);
    ASSERT_FALSE(sum.overflowed());
    EXPECT_EQ(sum.text(), c.sum);
    EXPECT_EQ(sum.mean_text(static_cast<std::int64_t>(c.values.size())), c.mean);
  }
}

TEST(DecimalSum, SaysWhenASumNoLongerFits) {
  const std::string large = "99999999999999999999999999999999999999";  // 38 digits
  struct Case {
    const char* name;
    std::vector<std::string> values;
  };
  // 38 nines taken twice, 39 nines, or 38 nines plus 0.5 each go past what the sum can hold.
  const Case cases[] = {
      {"two of the largest", {large, large}},
      {"too many digits to read", {large + "9"}},
      {"decimals that push the units over", {large, "0.5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecimalSum sum = sum_of(c.values);
    EXPECT_TRUE(sum.overflowed());
    // An overflowed sum gives no mean for any count.
    EXPECT_EQ(sum.mean_text(2), std::nullopt);
    // It stays overflowed, whatever comes after, and so does a sum it joins.
    BillNumber one;
    ASSERT_TRUE(read_bill_number("1", one));
    sum.add(one);
    EXPECT_TRUE(sum.overflowed());
    DecimalSum total;
    total.add(sum);
    EXPECT_TRUE(total.overflowed());
  }
}

}  // namespace
}  // namespace tarnlow::testing
