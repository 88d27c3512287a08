#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/encoding_code.h"
#include "base/field_list.h"
#include "base/line_table.h"
#include "ui/row_source.h"

namespace tarnlow {

// Data rows of a document as the table shows them, made from its lines only when a
// row is read: the row's number, then the fields of its line as display text. The
// key of a row is its number (the line after the header is row 1).
class LineRows final : public RowSource {
 public:
  LineRows(LineTable lines, EncodingCode encoding) : lines_(std::move(lines)), encoding_(encoding) {}

  std::span<const std::string_view> cells(std::int64_t row_number) override;
  void prefetch(std::int64_t row_number) override;

 private:
  const LineTable lines_;
  const EncodingCode encoding_;
  std::string text_;
  FieldList fields_;
  // The row fields_ holds: a view asks for a row's cells one at a time.
  std::int64_t cut_row_ = -1;
};

}  // namespace tarnlow
