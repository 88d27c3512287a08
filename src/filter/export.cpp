#include "filter/export.h"

namespace tarnlow {

void handle_export_click() {}

}  // namespace tarnlow
