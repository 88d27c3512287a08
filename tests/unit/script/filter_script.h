#pragma once

#include <string>

#include "script_harness.h"

namespace tarnlow::testing {

// The items of the operator list.
enum Operator { contains = 0, equals = 1, greater = 2, less = 3, at_least = 4, at_most = 5 };

// The filter's boxes besides "区分大小写", which starts checked, and
// "在结果中筛选", which a script clicks where it narrows.
struct Boxes {
  bool every_field = false;
  bool regular_expression = false;
  bool ignore_case = false;
};

struct Filter {
  int field;  // item of the field list
  Operator op;
  std::string value;  // as typed
  Boxes boxes;
};

// The script actions of one filter, its boxes clicked from their state at start
// and back after it, so that filters follow one another in a script.
inline Script& add_filter(Script& script, const Filter& filter) {
  const auto click_boxes = [&] {
    if (filter.boxes.every_field) script("click", "选择框_所有字段");
    if (filter.boxes.regular_expression) script("click", "选择框_正则");
    if (filter.boxes.ignore_case) script("click", "选择框_区分大小写");
  };
  click_boxes();
  script("select", "组合框_字段", filter.field)("select", "组合框_运算符", static_cast<int>(filter.op))(
      "type", "编辑框_值", filter.value)("click", "按钮_筛选");
  click_boxes();
  return script;
}

}  // namespace tarnlow::testing
