#pragma once

namespace tarnlow {

void go_first_page();
void go_previous_page();
void go_next_page();
void go_last_page();

}  // namespace tarnlow
