#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tarnlow {

// Rows the table shows without holding their text: the table keeps only each
// row's key and asks the source for the row's cells when it is read. A filter
// result of millions of rows then costs a number a row instead of a copy of its
// text. Called on the window thread only.
class RowSource {
 public:
  virtual ~RowSource() = default;
  // The cells of the row with this key; they stay valid until the next call.
  virtual std::span<const std::string_view> cells(std::int64_t key) = 0;
  // The row with this key is read next: a source may start fetching its text.
  virtual void prefetch(std::int64_t /*key*/) {}
};

}  // namespace tarnlow
