#include "filter/field_check.h"

#include <cstdint>

namespace tarnlow {
namespace {

// Display text is well-formed UTF-8: its characters are its bytes that do not
// continue a sequence.
std::int64_t characters_in(std::string_view utf8) {
  std::int64_t count = 0;
  for (const char byte : utf8) {
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace

FieldCheck::FieldCheck(const FilterCondition& condition)
    : test_(condition.test),
      pattern_(tests_with_pattern(condition) ? std::make_unique<const TextPattern>(condition) : nullptr) {}

bool FieldCheck::passes(std::string_view shown) const {
  return pattern_ != nullptr ? pattern_->passes(shown) : test_.passes(shown);
}

void FieldCheck::append_highlights(std::string_view shown, std::vector<TextSpan>& spans) const {
  if (test_.op() != FilterOperator::contains) {
    if (passes(shown) && !shown.empty()) spans.push_back({0, characters_in(shown)});
    return;
  }
  std::vector<TextPattern::ByteRange> found;
  if (pattern_ != nullptr) {
    pattern_->find_all(shown, found);
  } else {
    const std::string& value = test_.value();
    if (value.empty()) return;
    for (std::size_t at = shown.find(value); at != std::string_view::npos; at = shown.find(value, at + value.size())) {
      found.push_back({at, at + value.size()});
    }
  }
  // The ranges come in order: each start is counted on from the previous one.
  std::size_t counted_bytes = 0;
  std::int64_t counted_characters = 0;
  for (const TextPattern::ByteRange& range : found) {
    counted_characters += characters_in(shown.substr(counted_bytes, range.begin - counted_bytes));
    counted_bytes = range.begin;
    spans.push_back({counted_characters, characters_in(shown.substr(range.begin, range.end - range.begin))});
  }
}

}  // namespace tarnlow
