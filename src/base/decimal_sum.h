#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/bill_number.h"

namespace tarnlow {

// How a sum or a mean that does not fit is shown.
inline constexpr const char* kSumOverflowText = "数值溢出";

// An exact sum of numbers in decimal: a 128-bit count of units of the smallest
// decimal place added so far. Ten million amounts of 0.01 add up to exactly
// 100000.00. A sum that no longer fits says so rather than wrap around.
class DecimalSum {
 public:
  void add(const BillNumber& number);
  void add(const DecimalSum& other);

  bool overflowed() const { return overflowed_; }
  // The largest number of decimals among the numbers added.
  int decimals() const { return scale_; }
  // The sum with its decimals: "100000.00". Meaningless once it overflowed.
  std::string text() const;
  // The mean of `count` numbers (count > 0) with the sum's decimals plus two,
  // rounded half away from zero; nothing when the sum overflowed or the mean with
  // its two more decimals does not fit.
  std::optional<std::string> mean_text(std::int64_t count) const;

 private:
  using Units = __int128;
  void add_units(Units units, int scale);
  // Multiplies `units` by 10^places; false when the product does not fit.
  static bool scale_up(Units& units, int places);
  static std::string units_text(Units units, int scale);

  Units units_ = 0;
  int scale_ = 0;
  bool overflowed_ = false;
};

}  // namespace tarnlow
