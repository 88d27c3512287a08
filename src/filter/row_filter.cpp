#include "filter/row_filter.h"

namespace tarnlow {

void handle_filter_click() {}
void handle_progress_tick() {}

}  // namespace tarnlow
