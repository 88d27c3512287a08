#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "filter/filter_condition.h"
#include "filter/text_pattern.h"
#include "ui/cell_highlighter.h"

namespace tarnlow {

// A condition's test of one field as display text (UTF-8), whatever the boxes
// say: plain text, a pattern, or a number. Each thread uses its own.
class FieldCheck {
 public:
  explicit FieldCheck(const FilterCondition& condition);

  bool passes(std::string_view shown) const;
  FilterOperator op() const { return test_.op(); }
  // Appends the stretches of a passing field that passed, in characters: each
  // match of "包含", the whole field for "=" and for the numeric operators.
  void append_highlights(std::string_view shown, std::vector<TextSpan>& spans) const;

 private:
  const FieldTest test_;
  // For "包含" and "=" with a regular expression or without regard to case.
  const std::unique_ptr<const TextPattern> pattern_;
};

}  // namespace tarnlow
