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

// Entry of what the user does to a column of the table (0 is "[ID]").
void deliver_column_action(ColumnAction action, int column);

// Entry of every key a toolkit reports: `focus` is the control that has the focus
// (the window itself when none has). Runs what the key does there, if anything.
void deliver_key(Control focus, Key key);

// Whether the key does anything with the focus in that control; a toolkit leaves
// every other key to the control, as it would without the program.
bool handles_key(Control focus, Key key);

}  // namespace tarnlow
