/*
 * Enables or disables the paging, filter and export buttons as one group, and with them the page
 * box.
 */
#include "table/seven_buttons.h"

#include "base/document_state.h"
#include "ui/window_operations.h"

namespace tarnlow {
namespace {

// The box takes input only for `enabled` while all_lines or loading_records is set, so before any
// file it stays disabled even as the buttons turn on.
void set_page_box_enabled(ButtonState state) {
  const DocumentState& doc = document();
  const bool document_on_view = doc.all_lines != nullptr || doc.loading_records != nullptr;
  set_enabled(Control::编辑框_页码, state == ButtonState::enabled && document_on_view);
}

}  // namespace

void set_seven_buttons(ButtonState state) {
  for (Control button : kSevenButtons) {
    set_enabled(button, state == ButtonState::enabled);
  }
  set_page_box_enabled(state);
}

void set_page_buttons(ButtonState state) {
  for (Control button :
       {Control::按钮_前页, Control::按钮_首页, Control::按钮_后页, Control::按钮_尾页, Control::按钮_转至页}) {
    set_enabled(button, state == ButtonState::enabled);
  }
  set_page_box_enabled(state);
}

}  // namespace tarnlow
