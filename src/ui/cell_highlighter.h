#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tarnlow {

// A stretch of a cell's text, counted in Unicode characters of the text as shown.
struct TextSpan {
  std::int64_t start = 0;
  std::int64_t length = 0;
  bool operator==(const TextSpan&) const = default;
};

// Says which stretches of a cell's text to highlight: a filter's matches. A view
// asks only for the cells it shows, on the window thread, so a result of millions
// of rows costs nothing here until its rows are looked at.
class CellHighlighter {
 public:
  virtual ~CellHighlighter() = default;
  // Replaces `spans` with the stretches of the cell in table column `column`, in
  // order and none overlapping another.
  virtual void highlights(int column, std::string_view cell_text, std::vector<TextSpan>& spans) const = 0;
};

}  // namespace tarnlow
