#pragma once

#include <string>
#include <vector>

namespace tarnlow::testing {

// A file of `rows` data rows under the header "id,name": row k is "k,rowk", so
// every row says which line of the file it came from.
inline std::string numbered_rows(int rows) {
  std::string text = "id,name\r\n";
  for (int i = 1; i <= rows; ++i) text += std::to_string(i) + ",row" + std::to_string(i) + "\r\n";
  return text;
}

// The row numbers first through last, as the table's first column shows them.
inline std::vector<std::string> numbers(int first, int last) {
  std::vector<std::string> result;
  for (int k = first; k <= last; ++k) result.push_back(std::to_string(k));
  return result;
}

}  // namespace tarnlow::testing
