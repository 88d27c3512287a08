#pragma once

#include <string>

namespace tarnlow {

// The table's selection changed: with more than one cell selected, status-bar
// part 0 shows "计数：N  求和：S  平均：M" for the selected cells that read as
// numbers as bills write them; the text it replaced comes back once the totals
// go (when no selected cell reads as a number, or one cell or none is selected),
// unless something else has written part 0 meanwhile.
void show_selection_totals();

}  // namespace tarnlow
