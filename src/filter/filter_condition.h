#pragma once

#include <span>
#include <string>

#include "filter/filter_operators.h"

namespace tarnlow {

// Which fields of a row the test looks at: the one chosen in the field list, or
// every field, when any one passing lets the row through.
enum class FieldScope { chosen_field, every_field };
// How "包含" and "=" read the value: as text, or as a regular expression (RE2's
// syntax) found in the field or matching all of it.
enum class ValueSyntax { plain_text, regular_expression };
// Whether "包含" and "=" tell upper from lower case; ignored, they compare the
// simple case folding of both sides.
enum class LetterCase { matched, ignored };

// One test a filter puts to the rows, as the filter's controls gave it.
struct FilterCondition {
  FieldTest test;
  int field_index = -1;    // the item of the field list; -1 for none, which nothing passes
  std::string field_name;  // the item's text
  FieldScope scope = FieldScope::chosen_field;
  ValueSyntax syntax = ValueSyntax::plain_text;
  LetterCase letter_case = LetterCase::matched;
};

// Whether "包含" and "=" go through a regular expression: for a regular
// expression, and for text compared without regard to case. The numeric
// operators ignore both boxes.
bool tests_with_pattern(const FilterCondition& condition);

// Whether the condition is one the filter had before it could do more: one
// field, text compared as typed. Such a filter's status keeps to its time and rate.
bool is_plain_field_test(const FilterCondition& condition);

// The condition in words for the status bar: "金额 > 1000", "所有字段 包含 张",
// "备注 正则 ^A", "备注 = 正则 ^A$", "对方 包含 ab（不区分大小写）".
std::string condition_text(const FilterCondition& condition);
// "筛选条件：" and the conditions joined by " 且 ".
std::string conditions_text(std::span<const FilterCondition> conditions);

}  // namespace tarnlow
