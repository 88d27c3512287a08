#pragma once

#include <string_view>

#include "loading/line_endings.h"

namespace tarnlow {

// A whole content counted in one slice, as the load counts it while it arrives.
inline LineEndCounts count_line_ends(std::string_view bytes) {
  LineEndCounter counter;
  counter.feed(bytes);
  return counter.counts();
}

inline std::int64_t count_lines(std::string_view bytes) {
  LineEndCounter counter;
  counter.feed(bytes);
  return counter.raw_line_count();
}

}  // namespace tarnlow
