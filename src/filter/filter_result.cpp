/*
 * Builds one FieldCheck per condition, in the same order, so checks_[i] serves conditions_[i];
 * highlights gathers spans from the checks whose condition tests the cell's field or every field,
 * then sorts them by start and merges overlapping ones.
 */
#include "filter/filter_result.h"

#include <algorithm>
#include <utility>

namespace tarnlow {

FilterResult::FilterResult(std::shared_ptr<const DocumentRecords> lines, std::vector<FilterCondition> conditions)
    : lines_(std::move(lines)), conditions_(std::move(conditions)) {
  for (const FilterCondition& condition : conditions_) checks_.push_back(std::make_unique<const FieldCheck>(condition));
}

void FilterResult::highlights(int column, std::string_view cell_text, std::vector<TextSpan>& spans) const {
  spans.clear();
  // Column 0 holds the row number, so it returns with spans empty.
  const int field_index = column - 1;
  if (field_index < 0) return;
  for (std::size_t i = 0; i < conditions_.size(); ++i) {
    const FilterCondition& condition = conditions_[i];
    if (condition.scope == FieldScope::every_field || condition.field_index == field_index) {
      checks_[i]->append_highlights(cell_text, spans);
    }
  }
  // Two conditions may mark overlapping stretches: they show as one.
  std::sort(spans.begin(), spans.end(), [](const TextSpan& a, const TextSpan& b) { return a.start < b.start; });
  std::size_t kept = 0;
  for (const TextSpan& span : spans) {
    // Example: spans at 2 length 3 and at 4 length 3 overlap (4 < 5) and merge to 2 length 5; one
    // starting at 5 only touches and stays separate.
    if (kept > 0 && span.start < spans[kept - 1].start + spans[kept - 1].length) {
      TextSpan& last = spans[kept - 1];
      last.length = std::max(last.start + last.length, span.start + span.length) - last.start;
    } else {
      spans[kept++] = span;
    }
  }
  spans.resize(kept);
}

}  // namespace tarnlow
