#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "base/document_file.h"
#include "filter/field_check.h"
#include "filter/filter_condition.h"
#include "ui/cell_highlighter.h"

namespace tarnlow {

// A filter's result on the table: the conditions its rows passed, all of them at
// once (a filter within a result adds its condition to the earlier ones), and the
// highlighting of what passed in each cell. It lives on the table with the rows,
// so paging away or a new document ends it.
class FilterResult final : public CellHighlighter {
 public:
  FilterResult(std::shared_ptr<const DocumentRecords> lines, std::vector<FilterCondition> conditions);

  const DocumentRecords* lines() const { return lines_.get(); }
  std::span<const FilterCondition> conditions() const { return conditions_; }

  // Column 0 shows the row's number, column k its field k: each condition marks
  // what passed in the fields it tests.
  void highlights(int column, std::string_view cell_text, std::vector<TextSpan>& spans) const override;

 private:
  const std::shared_ptr<const DocumentRecords> lines_;
  const std::vector<FilterCondition> conditions_;
  std::vector<std::unique_ptr<const FieldCheck>> checks_;  // one a condition
};

}  // namespace tarnlow
