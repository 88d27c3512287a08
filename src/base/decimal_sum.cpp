#include "base/decimal_sum.h"

#include <algorithm>
#include <cstdint>

namespace tarnlow {
namespace {

// Any number of this many digits fits in 64 bits.
constexpr std::size_t kDigitsIn64Bits = 19;
// Has no positive counterpart.
constexpr __int128 kMostNegative = static_cast<__int128>(static_cast<unsigned __int128>(1) << 127);

}  // namespace

bool DecimalSum::scale_up(Units& units, int places) {
  for (int i = 0; i < places; ++i) {
    if (__builtin_mul_overflow(units, Units{10}, &units)) return false;
  }
  return true;
}

void DecimalSum::add(const BillNumber& number) {
  Units units = 0;
  if (number.digits.size() <= kDigitsIn64Bits) {
    // The common amount, added up in a machine word.
    std::uint64_t small = 0;
    for (const char digit : number.digits) small = small * 10 + static_cast<std::uint64_t>(digit - '0');
    units = small;
  } else {
    for (const char digit : number.digits) {
      if (__builtin_mul_overflow(units, Units{10}, &units) ||
          __builtin_add_overflow(units, Units{digit - '0'}, &units)) {
        overflowed_ = true;
        return;
      }
    }
  }
  add_units(number.negative ? -units : units, number.decimals);
}

void DecimalSum::add(const DecimalSum& other) {
  if (other.overflowed_) overflowed_ = true;
  add_units(other.units_, other.scale_);
}

void DecimalSum::add_units(Units units, int scale) {
  if (overflowed_) return;
  if (scale > scale_) {
    if (!scale_up(units_, scale - scale_)) {
      overflowed_ = true;
      return;
    }
    scale_ = scale;
  }
  if (!scale_up(units, scale_ - scale) || __builtin_add_overflow(units_, units, &units_)) overflowed_ = true;
}

std::string DecimalSum::units_text(Units units, int scale) {
  const bool negative = units < 0;
  std::string digits;
  // Digit by digit from the units up, negated digit by digit so that the most
  // negative value needs no positive counterpart.
  do {
    const int digit = static_cast<int>(units % 10);
    digits.push_back(static_cast<char>('0' + (digit < 0 ? -digit : digit)));
    units /= 10;
  } while (units != 0);
  if (digits.size() <= static_cast<std::size_t>(scale))
    digits.append(static_cast<std::size_t>(scale) + 1 - digits.size(), '0');
  std::reverse(digits.begin(), digits.end());
  if (scale > 0) digits.insert(digits.size() - static_cast<std::size_t>(scale), 1, '.');
  return negative ? "-" + digits : digits;
}

std::string DecimalSum::text() const { return units_text(units_, scale_); }

std::optional<std::string> DecimalSum::mean_text(std::int64_t count) const {
  if (overflowed_ || count <= 0 || units_ == kMostNegative) return std::nullopt;
  // The quotient with two more decimals, from the magnitude, so that halves round
  // away from zero on either side.
  const Units magnitude = units_ < 0 ? -units_ : units_;
  const Units quotient = magnitude / count;
  const Units remainder = magnitude % count;
  Units mean = 0;
  if (__builtin_mul_overflow(quotient, Units{100}, &mean)) return std::nullopt;
  const Units hundredths = remainder * 100;
  mean += hundredths / count;
  if (2 * (hundredths % count) >= count) ++mean;
  return units_text(units_ < 0 ? -mean : mean, scale_ + 2);
}

}  // namespace tarnlow
