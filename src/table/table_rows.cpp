/*
 * Turns a line's bytes into display text in the shared current_line, then appends that line to the
 * table as a row whose first cell is its row number.
 */
#include "table/table_rows.h"

#include "base/document_state.h"
#include "base/number_text.h"
#include "base/text_conversion.h"
#include "base/field_splitter.h"
#include "table/line_reader.h"
#include "ui/window_operations.h"

namespace tarnlow {

// Cleared first so that the reused buffer holds only this line, whichever branch fills it.
void make_display_text(std::string_view line_bytes, EncodingCode encoding, std::string& text) {
  text.clear();
  if (encoding == EncodingCode::utf8) {
    append_utf8_as_ansi(line_bytes, text);
  } else {
    text.assign(text_before_nul(line_bytes));
  }
}

void make_display_text(std::string_view line_bytes, std::string& text) {
  make_display_text(line_bytes, document().shown_encoding, text);
}

void read_display_line(LineNumber line) { make_display_text(read_line(line), document().current_line); }

void stored_display_line(LineNumber line) {
  DocumentState& doc = document();
  make_display_text(doc.all_lines.line(line), doc.current_line);
}

void append_table_row(DataRow row) {
  DocumentState& doc = document();
  split_fields(doc.current_line, doc.current_fields);
  // The number goes in front of the split fields, so the table's first column shows it: row 42
  // gives the cell "42" and then the fields.
  doc.current_fields.prepend(decimal_text(row.value));
  list_add_row_with_cells(doc.current_fields.views());
}

}  // namespace tarnlow
