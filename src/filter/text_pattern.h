#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <re2/re2.h>

#include "filter/filter_condition.h"

namespace tarnlow {

// The RE2 options of a condition's pattern: UTF-8, the value taken literally
// unless it is a regular expression, and letter case as the condition says.
RE2::Options pattern_options(const FilterCondition& condition);

// Why RE2 rejects a condition's regular expression; nothing when it accepts it or
// the condition holds none.
std::optional<std::string> pattern_error(const FilterCondition& condition);

// A text condition's value as a compiled pattern, tested on display text (UTF-8).
// RE2 runs in time linear in the text, so no value can hold up the filter. Each
// thread that filters compiles its own, so that none waits on another's cache.
class TextPattern {
 public:
  struct ByteRange {
    std::size_t begin;
    std::size_t end;
  };

  explicit TextPattern(const FilterCondition& condition);
  TextPattern(const TextPattern&) = delete;
  TextPattern& operator=(const TextPattern&) = delete;

  // Empty when RE2 accepts the value; otherwise RE2's reason.
  const std::string& error() const { return re2_.error(); }
  // "包含": the pattern is found in the text; "=": it matches all of it.
  bool passes(std::string_view text) const;
  // The non-empty matches of the pattern in the text, left to right, none
  // overlapping another.
  void find_all(std::string_view text, std::vector<ByteRange>& ranges) const;

 private:
  const bool whole_text_;
  const RE2 re2_;
};

}  // namespace tarnlow
