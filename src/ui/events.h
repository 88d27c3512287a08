#pragma once

#include "ui/control.h"

namespace tarnlow {

// confirmed: the user has finished editing an edit box (Enter, or the box lost the
// focus), so its value takes effect.
enum class Event { created, will_be_destroyed, clicked, mouse_moved, periodic, confirmed };

}  // namespace tarnlow
