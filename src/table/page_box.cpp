#include "table/page_box.h"

#include "base/document_state.h"
#include "ui/window_operations.h"

namespace tarnlow {

void show_in_page_box(std::string_view text) {
  document().page_box_text = text;
  set_caption(Control::编辑框_页码, text);
}

void restore_page_box() { set_caption(Control::编辑框_页码, document().page_box_text); }

}  // namespace tarnlow
