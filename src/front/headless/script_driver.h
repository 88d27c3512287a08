#pragma once

#include <filesystem>
#include <iosfwd>

namespace tarnlow {

enum class ScriptStatus { ok = 0, malformed = 2, timed_out = 3 };

// Runs the program over the in-memory window, taking the user's actions from a
// script of JSON Lines and writing one JSON object per dump.
ScriptStatus run_script(std::istream& script, std::ostream& dumps, std::ostream& errors,
                        const std::filesystem::path& program_folder);

}  // namespace tarnlow
