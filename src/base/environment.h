#pragma once

#include <functional>

namespace tarnlow {

// The value of an environment variable, or null when it is unset; std::getenv
// outside the tests.
using EnvironmentLookup = std::function<const char*(const char* name)>;

}  // namespace tarnlow
