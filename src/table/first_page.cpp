#include "table/first_page.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <span>

#include "base/document_state.h"
#include "base/text_width.h"
#include "table/document_failure.h"
#include "table/document_rows.h"
#include "table/table_claim.h"
#include "ui/window_operations.h"

namespace tarnlow {
namespace {

constexpr int kIdColumnWidth = 37;

// Narrow titles get a little more room than eight pixels a byte (of code page
// 936) would give them. From 256 MiB on, eight pixels a byte no longer fit in an
// int: the width stops at the largest one.
int column_width_for_title(std::size_t title_bytes) {
  switch (title_bytes) {
    case 1: return 20;
    case 2: return 30;
    case 3: return 40;
    case 4: return 45;
    default: {
      constexpr std::size_t kWidest = std::numeric_limits<int>::max();
      return static_cast<int>(title_bytes > kWidest / 8 ? kWidest : title_bytes * 8);
    }
  }
}

// The header's fields as display text; a header that cannot be read abandons the
// document and gives no fields.
FieldList header_of_loading_document() {
  const DocumentState& doc = document();
  FileReadStatus status = FileReadStatus::ok;
  FieldList fields =
      header_fields(doc.loading_records, doc.shown_encoding, doc.header_line, FieldForm::display_text, status);
  if (status != FileReadStatus::ok) abandon_document(doc.loading_records.get(), status);
  return fields;
}

}  // namespace

void build_columns() {
  list_set_column_width(list_add_column("[ID]"), kIdColumnWidth);
  const FieldList titles = header_of_loading_document();
  for (std::string_view title : titles.views()) {
    list_set_column_width(list_add_column(title), column_width_for_title(ansi_length(title)));
  }
}

bool fill_first_page(std::uint64_t claim) {
  const DocumentState& doc = document();
  const auto rows = std::make_shared<DocumentRows>(doc.loading_records, doc.shown_encoding, doc.header_line);
  const DataRow last{std::min(last_row_of(PageNumber{1}).value, data_row_count(doc.line_count, doc.header_line))};
  for (DataRow row = first_row_of(PageNumber{1}); row <= last; ++row.value) {
    const std::int64_t key = row.value;
    if (list_add_rows_from(rows, std::span(&key, 1)) != BufferStatus::ok) break;
    if (!dispatch_and_keep_table(claim)) return false;
  }
  return true;
}

void fill_field_list() {
  combo_clear(Control::组合框_字段);
  const FieldList fields = header_of_loading_document();
  for (std::string_view field : fields.views()) combo_add_item(Control::组合框_字段, field);
  combo_select(Control::组合框_字段, 0);
}

}  // namespace tarnlow
