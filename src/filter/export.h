#pragma once

namespace tarnlow {

void handle_export_click();

}  // namespace tarnlow
