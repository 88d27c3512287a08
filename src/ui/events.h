#pragma once

#include "ui/control.h"

namespace tarnlow {

enum class Event { created, will_be_destroyed, clicked, mouse_moved, periodic };

}  // namespace tarnlow
