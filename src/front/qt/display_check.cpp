#include "front/qt/display_check.h"

namespace tarnlow {
namespace {

bool is_set(const EnvironmentLookup& environment, const char* name) {
  const char* value = environment(name);
  return value != nullptr && *value != '\0';
}

// One entry of QT_QPA_PLATFORM: a platform's name, possibly followed by a colon
// and its options.
bool platform_has_display(std::string_view entry, const EnvironmentLookup& environment) {
  const std::string_view name = entry.substr(0, entry.find(':'));
  if (name == "xcb") return is_set(environment, "DISPLAY");
  return true;
}

}  // namespace

bool display_available(const EnvironmentLookup& environment) {
  const char* platforms = environment("QT_QPA_PLATFORM");
  if (platforms == nullptr || *platforms == '\0') {
    return is_set(environment, "DISPLAY") || is_set(environment, "WAYLAND_DISPLAY");
  }
  // Qt tries the platforms of a list in turn and takes the first that starts.
  std::string_view rest = platforms;
  while (true) {
    const std::size_t end = rest.find(';');
    if (platform_has_display(rest.substr(0, end), environment)) return true;
    if (end == std::string_view::npos) return false;
    rest.remove_prefix(end + 1);
  }
}

}  // namespace tarnlow
