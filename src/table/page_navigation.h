#pragma once

#include "base/numbering.h"

namespace tarnlow {

void go_first_page();
void go_previous_page();
void go_next_page();
void go_last_page();
// Enter in the page box: goes to the page typed there, to the last page for a
// number beyond it and to the first for one below 1; any other text gives way to
// the number of the page on view.
void go_to_page();
// Shows a page of the whole document, whatever the table holds.
void show_page(PageNumber page);

}  // namespace tarnlow
