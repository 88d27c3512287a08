#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace tarnlow {

enum class ScriptStatus { ok = 0, malformed = 2, timed_out = 3 };

// Runs the program over the in-memory window, taking the user's actions from a
// script of JSON Lines and writing one JSON object per dump. `file_to_open` is
// opened before the first action, as a file named on the viewer's command line.
ScriptStatus run_script(std::istream& script, std::ostream& dumps, std::ostream& errors,
                        const std::filesystem::path& program_folder,
                        const std::optional<std::string>& file_to_open = std::nullopt);

}  // namespace tarnlow
