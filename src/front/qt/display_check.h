#pragma once

#include <string_view>

#include "base/environment.h"

namespace tarnlow {

inline constexpr std::string_view kNoDisplayMessage =
    "tarnlow: no display to show the window on: DISPLAY and WAYLAND_DISPLAY are unset (try xvfb-run)";

// Whether Qt will find a display for the platform it is asked to use. Qt aborts
// the process when it finds none, so the program asks first. Platforms that need
// no display, such as offscreen, always have one.
bool display_available(const EnvironmentLookup& environment);

}  // namespace tarnlow
