#pragma once

namespace tarnlow {

enum class ButtonState { disabled, enabled };

// The filter, page, export and Go buttons change their enabled state together,
// always in this order: filter, previous, first, next, last, export, Go.
void set_seven_buttons(ButtonState state);
// The four page buttons and Go, in the order previous, first, next, last, Go.
void set_page_buttons(ButtonState state);

}  // namespace tarnlow
