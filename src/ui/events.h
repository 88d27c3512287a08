#pragma once

#include "ui/control.h"

namespace tarnlow {

// confirmed: the user has finished editing an edit box (Enter, or the box lost the
// focus), so its value takes effect.
// selection_changed: the table's selected cells changed, by the user or because
// its rows or columns did.
enum class Event { created, will_be_destroyed, clicked, mouse_moved, periodic, confirmed, selection_changed };

// What the user does to a column of the table: a click on its header, or the
// header's context menu item "列统计" (kColumnStatisticsItem).
enum class ColumnAction { header_clicked, statistics };

// The keys the program acts on, with the modifiers they are pressed with; every
// other key is `other`, which the program leaves to the control that has the focus.
enum class Key { enter, ctrl_o, ctrl_page_down, ctrl_page_up, ctrl_home, ctrl_end, other };

}  // namespace tarnlow
