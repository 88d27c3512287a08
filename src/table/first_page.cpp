#include "table/first_page.h"

#include <algorithm>
#include <limits>

#include "base/document_state.h"
#include "base/field_splitter.h"
#include "table/line_reader.h"
#include "table/table_rows.h"
#include "ui/window_operations.h"

namespace tarnlow {
namespace {

constexpr int kIdColumnWidth = 37;

// Narrow titles get a little more room than eight pixels a byte would give them.
// From 256 MiB on, eight pixels a byte no longer fit in an int: the width stops at
// the largest one.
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

void split_header() {
  DocumentState& doc = document();
  read_display_line(kHeaderLine);
  split_fields(doc.current_line, doc.current_fields);
}

}  // namespace

void build_columns() {
  split_header();
  list_set_column_width(list_add_column("[ID]"), kIdColumnWidth);
  for (std::string_view title : document().current_fields.views()) {
    list_set_column_width(list_add_column(title), column_width_for_title(title.size()));
  }
}

void fill_first_page() {
  const DataRow last{std::min(last_row_of(PageNumber{1}).value, data_row_count(document().line_count))};
  for (DataRow row = first_row_of(PageNumber{1}); row <= last; ++row.value) {
    read_display_line(line_of(row));
    append_table_row(row);
    process_pending_events();
  }
}

void fill_field_list() {
  combo_clear(Control::组合框_字段);
  split_header();
  for (std::string_view field : document().current_fields.views()) combo_add_item(Control::组合框_字段, field);
  combo_select(Control::组合框_字段, 0);
}

}  // namespace tarnlow
