#include "table/seven_buttons.h"

#include "ui/window_operations.h"

namespace tarnlow {

void set_seven_buttons(ButtonState state) {
  for (Control button : kSevenButtons) {
    set_enabled(button, state == ButtonState::enabled);
  }
}

void set_page_buttons(ButtonState state) {
  for (Control button :
       {Control::按钮_前页, Control::按钮_首页, Control::按钮_后页, Control::按钮_尾页, Control::按钮_转至页}) {
    set_enabled(button, state == ButtonState::enabled);
  }
}

}  // namespace tarnlow
