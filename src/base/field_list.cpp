/*
 * Stores every field's bytes end to end in one string, with an offset and length per field, and
 * hands fields back as views into that string; any later append can move the string, so earlier
 * views must not outlive the next change.
 */
#include "base/field_list.h"

#include <cassert>

namespace tarnlow {

void FieldList::clear() {
  bytes_.clear();
  spans_.clear();
}

std::string_view FieldList::field(std::int64_t k) const {
  assert(k >= 1 && k <= size());
  const Span span = spans_[static_cast<std::size_t>(k - 1)];
  return std::string_view(bytes_).substr(span.offset, span.length);
}

std::span<const std::string_view> FieldList::views() const {
  views_.clear();
  // Rebuilt into the reused views_ vector on each call, so a span from an earlier call is
  // overwritten.
  for (const Span span : spans_) views_.push_back(std::string_view(bytes_).substr(span.offset, span.length));
  return views_;
}

void FieldList::append(std::string_view field) {
  start_field();
  append_to_last(field);
}

void FieldList::start_field() { spans_.push_back({bytes_.size(), 0}); }

void FieldList::append_to_last(std::string_view bytes) {
  assert(!spans_.empty());
  bytes_.append(bytes);
  spans_.back().length += bytes.size();
}

FieldList::Mark FieldList::mark() const {
  return {spans_.size(), bytes_.size(), spans_.empty() ? 0 : spans_.back().length};
}

void FieldList::back_to(const Mark& mark) {
  spans_.resize(mark.fields);
  bytes_.resize(mark.bytes);
  if (!spans_.empty()) spans_.back().length = mark.last_length;
}

// The bytes go at the end while the span goes first, so field order no longer matches byte order.
void FieldList::prepend(std::string_view field) {
  const auto offset = bytes_.size();
  bytes_.append(field);
  spans_.insert(spans_.begin(), Span{offset, field.size()});
}

}  // namespace tarnlow
