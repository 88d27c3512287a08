#pragma once

namespace tarnlow {

// The filter, page, export and Go buttons change their enabled state together,
// always in this order: filter, previous, first, next, last, export, Go.
void set_seven_buttons_enabled(bool enabled);
// The four page buttons and Go, in the order previous, first, next, last, Go.
void set_page_buttons_enabled(bool enabled);

}  // namespace tarnlow
