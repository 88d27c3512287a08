#pragma once

#include "ui/control.h"
#include "ui/events.h"

namespace tarnlow {

// Entry of every event a toolkit reports: runs the procedure the form wires to
// it, if any. `index` is the toolbar's button index for its clicks.
void deliver_event(Control control, Event event, int index = 0);

// Whether the form wires a procedure to the event; toolkits use it to decide which
// native signals to connect.
bool is_wired(Control control, Event event);

}  // namespace tarnlow
