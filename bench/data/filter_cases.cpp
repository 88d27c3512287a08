/*
 * Defines the fixed filter and search cases the benchmark manifest reports. Matches are counted
 * from the RowFacts each generated row returns, rather than by parsing text. A MatchCounter built
 * from a FilterCase resolves its value once into a region index, a marker index or a threshold in
 * cents. One built from a SearchCase uses that case's own test instead. add is called once per row
 * with that row's length.
 */
#include "data/filter_cases.h"

#include <array>
#include <charconv>
#include <stdexcept>

namespace tarnlow::bench {
namespace {

// The percents follow from the shares in csv_rows.h. Amounts above 99000, 90000 and 50000 fill 1,
// 10 and 50 of every hundred buckets.
constexpr std::array<FilterCase, 9> kCases{{
    {FilterOperator::equals, kRegionField, "西北", 1},
    {FilterOperator::equals, kRegionField, "华北", 10},
    {FilterOperator::equals, kRegionField, "华东", 50},
    {FilterOperator::contains, kRemarkField, "紧急", 1},
    {FilterOperator::contains, kRemarkField, "退货", 10},
    {FilterOperator::contains, kRemarkField, "发票", 50},
    {FilterOperator::greater, kAmountField, "99000", 1},
    {FilterOperator::greater, kAmountField, "90000", 10},
    {FilterOperator::greater, kAmountField, "50000", 50},
}};

// Compares the UTF-8 text exactly. A value absent from the table throws, so a case that could
// never match fails when its counter is built.
template <std::size_t N>
int index_of(const std::array<Share, N>& shares, std::string_view value) {
  for (std::size_t i = 0; i < N; ++i) {
    if (shares[i].utf8 == value) return static_cast<int>(i);
  }
  throw std::logic_error("a filter case seeks a value the rows never hold");
}

// The markers' characters occur nowhere else in any column, so a line holds a
// marker exactly where its 备注 does.
constexpr std::size_t kUrgent = 0;   // 紧急
constexpr std::size_t kReturns = 1;  // 退货
// Must equal 华北's index in kRegions, just as kNorthCase must equal that case's index in kCases.
constexpr int kNorthRegion = 3;      // 华北
constexpr int kNorthCase = 1;        // "= 华北", a tenth of the rows

// expression matches a row holding either marker, and narrowing needs both the 华北 region and the
// 退货 marker.
constexpr std::array<SearchCase, 3> kSearches{{
    {"every_field", FilterOperator::contains, 0, "退货", true, false, -1, "-c -F", "退货",
     [](const RowFacts& row) { return row.markers[kReturns]; }},
    {"expression", FilterOperator::contains, kRemarkField, "退货|紧急", false, true, -1, "-c -E", "退货|紧急",
     [](const RowFacts& row) { return row.markers[kReturns] || row.markers[kUrgent]; }},
    {"narrowing", FilterOperator::contains, kRemarkField, "退货", false, false, kNorthCase, "-c", "退货",
     [](const RowFacts& row) { return row.region == kNorthRegion && row.markers[kReturns]; }},
}};

}  // namespace

std::span<const FilterCase> filter_cases() { return kCases; }

std::span<const SearchCase> search_cases() { return kSearches; }

// Fixed item positions in the operator list. The -1 fallback is reached only for a value outside
// the enumerators.
int operator_item(FilterOperator op) {
  switch (op) {
    case FilterOperator::contains: return 0;
    case FilterOperator::equals: return 1;
    case FilterOperator::greater: return 2;
    case FilterOperator::less: return 3;
    case FilterOperator::greater_or_equal: return 4;
    case FilterOperator::less_or_equal: return 5;
  }
  return -1;
}

MatchCounter::MatchCounter(const FilterCase& filter) : op_(filter.op) {
  switch (filter.op) {
    case FilterOperator::equals: wanted_ = index_of(kRegions, filter.value); break;
    case FilterOperator::contains: wanted_ = index_of(kRemarkMarkers, filter.value); break;
    // Whole units only: "90000" becomes 9000000 cents. If from_chars parses nothing, whole stays
    // 0.
    case FilterOperator::greater: {
      std::int64_t whole = 0;
      std::from_chars(filter.value.data(), filter.value.data() + filter.value.size(), whole);
      threshold_cents_ = whole * 100;
      break;
    }
    default: throw std::logic_error("no counting for this operator");
  }
}

bool MatchCounter::matches(const RowFacts& row) const {
  // The SearchCase constructor leaves op_ at its equals default, so this check must come before
  // the switch.
  if (matches_ != nullptr) return matches_(row);
  switch (op_) {
    case FilterOperator::equals: return row.region == wanted_;
    case FilterOperator::contains: return row.markers[static_cast<std::size_t>(wanted_)];
    // Strictly greater. Amounts never sit on a bucket edge, so a threshold there counts whole
    // buckets.
    default: return row.amount_cents > threshold_cents_;
  }
}

// line_bytes covers the row without its line end, since append_row writes none.
void MatchCounter::add(const RowFacts& row, std::int64_t line_bytes) {
  if (!matches(row)) return;
  ++rows_;
  line_bytes_ += line_bytes;
}

}  // namespace tarnlow::bench
