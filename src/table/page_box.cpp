#include "table/page_box.h"

#include "base/document_state.h"
#include "ui/window_operations.h"

namespace tarnlow {

void show_in_page_box(std::string_view text) {
  document().page_box_text = text;
  set_caption(Control::编辑框_页码, text);
}

bool filter_result_on_view() {
  const DocumentState& doc = document();
  return doc.all_lines != nullptr && doc.page_box_text.empty();
}

void restore_page_box() { set_caption(Control::编辑框_页码, document().page_box_text); }

}  // namespace tarnlow
