#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/document_file.h"
#include "base/encoding_code.h"
#include "base/numbering.h"

namespace tarnlow {

// The data rows a sort or a column's statistics reads: every data row of the
// loaded document, or those of a filter's result, in file order. Numbered from 0
// in that order; the number is what a RowOrder of them holds.
struct ColumnRows {
  std::shared_ptr<const DocumentRecords> lines;
  EncodingCode encoding = EncodingCode::undecided;
  RecordNumber header = kFirstRecord;
  // Nothing: every data row of the document. Otherwise these data rows, ascending.
  std::shared_ptr<const std::vector<std::uint32_t>> chosen;

  std::int64_t count() const {
    return chosen != nullptr ? static_cast<std::int64_t>(chosen->size()) : data_row_count(lines->count(), header);
  }
  DataRow row(std::int64_t number) const {
    return chosen != nullptr ? DataRow{(*chosen)[static_cast<std::size_t>(number)]} : DataRow{number + 1};
  }
};

// Reads one column of the rows as the table shows it (UTF-8), one thread per
// reader. Rows read in ascending order come a window of lines at a time; rows far
// apart, a line at a time.
class ColumnReader {
 public:
  // `column` counts as the table's columns do: field k of a line is column k.
  ColumnReader(const ColumnRows& rows, int column);

  // The value of row `number`: empty when its line has no such field. Valid until
  // the next call.
  std::string_view value(std::int64_t number);
  // The first failure of a read; ok while every read succeeded (values read after
  // a failure are empty).
  FileReadStatus status() const;

 private:
  std::string_view record(RecordNumber line);
  // The bytes of a value as the table shows them; a view of `bytes` itself when
  // they need no decoding.
  std::string_view display_text(std::string_view bytes);

  const ColumnRows& rows_;
  const std::int64_t field_;
  // Records without quotes are cut at each byte equal to the separator.
  const bool cuts_plainly_;
  RecordReader nearby_;
  RecordReader single_;
  RecordNumber last_line_{0};
  std::string value_;
  std::string text_;
};

}  // namespace tarnlow
