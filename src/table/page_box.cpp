/*
 * Keeps the page box's text in the document state beside the control, so that the page on view can
 * be put back after the user types over it, and so that an empty box marks a filter's result.
 */
#include "table/page_box.h"

#include "base/decimal_text.h"
#include "base/document_state.h"
#include "ui/window_operations.h"

namespace tarnlow {

void show_in_page_box(std::string_view text) {
  document().page_box_text = text;
  set_caption(Control::编辑框_页码, text);
}

void update_page_label() {
  DocumentState& doc = document();
  const std::int64_t rows = data_row_count(doc.line_count, doc.header_line);
  const std::int64_t pages = page_count(rows);
  set_caption(Control::标签_总页数, "/" + decimal_text(pages) + "页,共" + grouped_decimal_text(rows) +
                                        "行(除标题行),以及" + decimal_text(list_column_count() - 1) + "个字段");
  doc.total_pages = pages;
}

bool filter_result_on_view() {
  const DocumentState& doc = document();
  return doc.all_lines != nullptr && doc.page_box_text.empty();
}

void restore_page_box() { set_caption(Control::编辑框_页码, document().page_box_text); }

}  // namespace tarnlow
