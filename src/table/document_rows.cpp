/*
 * Gives a table view the cells of a document's data rows, cut from its records on demand. Both
 * cell forms go through cut, which reads one record, splits it into fields and puts the row number
 * first, keeping the last cut so that repeated asks for one row and form cost nothing.
 * header_fields reads with a reader of its own.
 */
#include "table/document_rows.h"

#include <utility>

#include "base/decimal_text.h"
#include "table/document_failure.h"

namespace tarnlow {

DocumentRows::DocumentRows(std::shared_ptr<const DocumentRecords> records, EncodingCode encoding, RecordNumber header,
                           Failures failures)
    : records_(std::move(records)), reader_(records_), encoding_(encoding), header_(header), failures_(failures) {}

std::shared_ptr<RowSource> DocumentRows::copy() const {
  // The copy never abandons the document itself; its reader keeps the status for the thread that
  // uses it.
  return std::make_shared<DocumentRows>(records_, encoding_, header_, Failures::left_to_reader);
}

std::span<const std::string_view> DocumentRows::cells(std::int64_t row_number) {
  return cut(row_number, FieldForm::display_text);
}

std::span<const std::string_view> DocumentRows::file_cells(std::int64_t row_number) {
  return cut(row_number, FieldForm::file_bytes);
}

std::span<const std::string_view> DocumentRows::cut(std::int64_t row_number, FieldForm form) {
  if (row_number == cut_row_ && form == cut_form_) return fields_.views();
  const FileReadStatus before = reader_.status();
  const std::string_view record = reader_.record(record_of(DataRow{row_number}, header_));
  // Only a change of status during this read counts, so a failure already seen is not reported
  // again on each later row.
  if (reader_.status() != before && failures_ == Failures::abandon_document) {
    abandon_document(records_.get(), reader_.status());
  }
  split_fields(record, records_->format, encoding_, form, fields_);
  fields_.prepend(decimal_text(row_number));
  cut_row_ = row_number;
  cut_form_ = form;
  return fields_.views();
}

FieldList header_fields(const std::shared_ptr<const DocumentRecords>& records, EncodingCode encoding,
                        RecordNumber header, FieldForm form, FileReadStatus& status) {
  RecordReader reader(records);
  FieldList fields;
  split_fields(reader.record(header), records->format, encoding, form, fields);
  status = reader.status();
  return fields;
}

}  // namespace tarnlow
