#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "base/document_file.h"

namespace tarnlow {

// Rows the table shows without holding their text: the table keeps only each
// row's key and asks the source for the row's cells when it is read. A filter
// result of millions of rows then costs a number a row instead of a copy of its
// text. Called on the window thread only.
class RowSource {
 public:
  virtual ~RowSource() = default;
  // The cells of the row with this key, as the table shows them (UTF-8); they stay
  // valid until the next call.
  virtual std::span<const std::string_view> cells(std::int64_t key) = 0;
  // The same cells as the bytes the document holds for them, in its own encoding:
  // what an export writes.
  virtual std::span<const std::string_view> file_cells(std::int64_t key) = 0;
  // A source of the same rows that another thread may read while this one is read
  // here. It reports nothing to the window itself: the thread that reads it asks
  // read_status() and tells the window thread.
  virtual std::shared_ptr<RowSource> copy() const = 0;
  // Why a row could not be read (its cells then came back empty); ok while all could.
  virtual FileReadStatus read_status() const { return FileReadStatus::ok; }
};

}  // namespace tarnlow
