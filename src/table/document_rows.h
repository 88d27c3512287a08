#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/document_file.h"
#include "base/encoding_code.h"
#include "base/field_list.h"
#include "base/field_splitter.h"
#include "base/numbering.h"
#include "ui/row_source.h"

namespace tarnlow {

// Data rows of a document as the table shows them, cut from its records only when
// a row is read: the row's number, then the values of its record's fields. The key
// of a row is its number (DataRow), counted from the record after `header`. A read that
// fails gives empty cells; a source of the window thread then abandons the
// document (see abandon_document), a copy for another thread leaves that to its
// reader.
class DocumentRows final : public RowSource {
 public:
  enum class Failures { abandon_document, left_to_reader };
  DocumentRows(std::shared_ptr<const DocumentRecords> records, EncodingCode encoding, RecordNumber header,
               Failures failures = Failures::abandon_document);

  std::span<const std::string_view> cells(std::int64_t row_number) override;
  std::span<const std::string_view> file_cells(std::int64_t row_number) override;
  std::shared_ptr<RowSource> copy() const override;
  FileReadStatus read_status() const override { return reader_.status(); }

 private:
  std::span<const std::string_view> cut(std::int64_t row_number, FieldForm form);

  const std::shared_ptr<const DocumentRecords> records_;
  RecordReader reader_;
  const EncodingCode encoding_;
  const RecordNumber header_;
  const Failures failures_;
  FieldList fields_;
  // The row and form fields_ holds: a view asks for a row's cells one at a time.
  std::int64_t cut_row_ = -1;
  FieldForm cut_form_ = FieldForm::display_text;
};

// The values of the header's fields, as display text or as the file's bytes.
FieldList header_fields(const std::shared_ptr<const DocumentRecords>& records, EncodingCode encoding,
                        RecordNumber header, FieldForm form, FileReadStatus& status);

}  // namespace tarnlow
