/*
 * Combines tallies of records by field count and picks the candidate separator whose most common
 * field count covers the most records, preferring more fields and then the earlier candidate.
 */
#include "loading/separator_choice.h"

namespace tarnlow {

void FieldCountTally::add(const FieldCountTally& other) {
  for (std::size_t k = 0; k < direct_.size(); ++k) direct_[k] += other.direct_[k];
  for (const auto& [fields, records] : other.beyond_) beyond_[fields] += records;
}

void FieldCountTally::subtract(const FieldCountTally& other) {
  for (std::size_t k = 0; k < direct_.size(); ++k) direct_[k] -= other.direct_[k];
  for (const auto& [fields, records] : other.beyond_) {
    if ((beyond_[fields] -= records) == 0) beyond_.erase(fields);
  }
}

// Modes compare by records, then fields, so five records of 3 fields and five of 4 give {5, 4}. A
// tally with nothing in it gives {0, 0}.
FieldCountTally::Mode FieldCountTally::mode() const {
  Mode best;
  for (std::size_t k = 0; k < direct_.size(); ++k)
    best = std::max(best, Mode{direct_[k], static_cast<std::int64_t>(k)});
  for (const auto& [fields, records] : beyond_) best = std::max(best, Mode{records, fields});
  return best.records > 0 ? best : Mode{};
}

std::size_t chosen_candidate(std::span<const FieldCountTally, kCandidateSeparators.size()> tallies) {
  std::size_t chosen = 0;
  FieldCountTally::Mode best = tallies[0].mode();
  // A strict comparison keeps the earlier candidate on a tie, so when every tally is empty the
  // result is 0, the comma.
  for (std::size_t k = 1; k < tallies.size(); ++k) {
    if (const FieldCountTally::Mode mode = tallies[k].mode(); mode > best) {
      best = mode;
      chosen = k;
    }
  }
  return chosen;
}

}  // namespace tarnlow
