#pragma once

#include "ui/control.h"

namespace tarnlow {

enum class ButtonState { disabled, enabled };

// The filter, page, export and Go buttons change their enabled state together,
// always in this order.
inline constexpr Control kSevenButtons[] = {Control::按钮_筛选,  Control::按钮_前页, Control::按钮_首页,
                                            Control::按钮_后页,  Control::按钮_尾页, Control::按钮_导出,
                                            Control::按钮_转至页};

// The page box takes input together with the page buttons, but only while a
// document is on view: before any file it only displays.
void set_seven_buttons(ButtonState state);
// The four page buttons and Go, in the order previous, first, next, last, Go.
void set_page_buttons(ButtonState state);

}  // namespace tarnlow
