/*
 * Classifies filter conditions by how they are tested and turns them into the words shown in the
 * status bar.
 */
#include "filter/filter_condition.h"

namespace tarnlow {

bool tests_with_pattern(const FilterCondition& condition) {
  return is_text_operator(condition.test.op()) &&
         (condition.syntax == ValueSyntax::regular_expression || condition.letter_case == LetterCase::ignored);
}

bool is_plain_field_test(const FilterCondition& condition) {
  return condition.scope == FieldScope::chosen_field && !tests_with_pattern(condition);
}

std::string condition_text(const FilterCondition& condition) {
  std::string text = condition.scope == FieldScope::every_field ? "所有字段" : condition.field_name;
  const FilterOperator op = condition.test.op();
  // Numeric operators read neither the syntax box nor the case box, so their words carry no 正则 and
  // no case note.
  if (!is_text_operator(op)) return text + " " + std::string(operator_text(op)) + " " + condition.test.value();
  if (condition.syntax == ValueSyntax::regular_expression) {
    // For a regular expression, 包含 gives way to the word 正则, while = keeps its sign before it.
    text += op == FilterOperator::equals ? " = 正则 " : " 正则 ";
  } else {
    text += " " + std::string(operator_text(op)) + " ";
  }
  text += condition.test.value();
  if (condition.letter_case == LetterCase::ignored) text += "（不区分大小写）";
  return text;
}

std::string conditions_text(std::span<const FilterCondition> conditions) {
  std::string text = "筛选条件：";
  for (std::size_t i = 0; i < conditions.size(); ++i) {
    if (i > 0) text += " 且 ";
    text += condition_text(conditions[i]);
  }
  return text;
}

}  // namespace tarnlow
