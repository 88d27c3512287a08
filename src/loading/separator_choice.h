#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string_view>

namespace tarnlow {

// How many records split into how many fields under one separator, counting only
// records of two fields or more: the rows that separator would make a table of.
class FieldCountTally {
 public:
  void add(std::int64_t fields) {
    if (fields < 2) return;
    if (fields < kDirect) {
      ++direct_[static_cast<std::size_t>(fields)];
    } else {
      ++beyond_[fields];
    }
  }
  void add(const FieldCountTally& other);
  void subtract(const FieldCountTally& other);

  // The most records that share one number of fields, and that number (the larger
  // one when two numbers are shared by as many records).
  struct Mode {
    std::int64_t records = 0;
    std::int64_t fields = 0;
    friend auto operator<=>(const Mode&, const Mode&) = default;
  };
  Mode mode() const;

 private:
  static constexpr std::int64_t kDirect = 256;
  std::array<std::int64_t, kDirect> direct_{};
  std::map<std::int64_t, std::int64_t> beyond_;
};

// The separators a file is read with when it is opened, in the order that wins a
// tie: comma, tab, semicolon and "|".
inline constexpr std::array<std::string_view, 4> kCandidateSeparators{",", "\t", ";", "|"};

// The candidate whose records share one number of fields most often (more records,
// then more fields); the comma when none stands out. `tallies` are the candidates',
// in their order.
std::size_t chosen_candidate(std::span<const FieldCountTally, kCandidateSeparators.size()> tallies);

}  // namespace tarnlow
