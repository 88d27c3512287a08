#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "data/csv_rows.h"
#include "filter/filter_operators.h"

namespace tarnlow::bench {

// A filter of the benchmark file that matches a known share of its rows.
struct FilterCase {
  FilterOperator op;
  int field_index;         // the field's item in 组合框_字段
  std::string_view value;  // UTF-8, as the user types it
  int percent;             // of the data rows that match
};

// "=" on 地区, "包含" on 备注 and ">" on 金额, each matching 1%, 10% and 50% of the rows.
std::span<const FilterCase> filter_cases();

// The operator's item in 组合框_运算符 (its text there is operator_text's).
int operator_item(FilterOperator op);

// A search beyond one field as typed, with the grep that does the same work as its
// baseline: every field, a regular expression over one field, or a filter within
// the result of an earlier one.
struct SearchCase {
  std::string_view kind;  // "every_field", "expression" or "narrowing"
  FilterOperator op;
  int field_index;
  std::string_view value;
  bool every_field;
  bool regular_expression;
  int within;  // the item of filter_cases() whose result it filters; -1: the whole file
  std::string_view grep_options;
  std::string_view grep_pattern;  // UTF-8, like the value
  bool (*matches)(const RowFacts& row);
};

std::span<const SearchCase> search_cases();

// Counts the rows one case matches, and the bytes of their lines, from what the
// rows were made of.
class MatchCounter {
 public:
  explicit MatchCounter(const FilterCase& filter);
  explicit MatchCounter(const SearchCase& search) : matches_(search.matches) {}
  void add(const RowFacts& row, std::int64_t line_bytes);
  std::int64_t rows() const { return rows_; }
  std::int64_t line_bytes() const { return line_bytes_; }

 private:
  bool matches(const RowFacts& row) const;

  FilterOperator op_ = FilterOperator::equals;
  bool (*matches_)(const RowFacts& row) = nullptr;  // a search's own test, when set
  int wanted_ = -1;                                 // the region or the marker sought
  std::int64_t threshold_cents_ = 0;
  std::int64_t rows_ = 0;
  std::int64_t line_bytes_ = 0;
};

}  // namespace tarnlow::bench
