#pragma once

#include <filesystem>

#include "base/environment.h"

namespace tarnlow {

// The user's documents folder as the XDG user directories name it:
// XDG_DOCUMENTS_DIR from the environment, else from user-dirs.dirs in the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config), else ~/Documents.
// Empty when neither names one and there is no home folder to go by.
std::filesystem::path documents_folder(const EnvironmentLookup& environment);

enum class ExportPlace { program_folder, documents_folder };

struct ExportFolder {
  std::filesystem::path path;
  ExportPlace place;
};

// Where an export goes: the program's folder when the program may write there,
// as a build run from its own folder may; otherwise (installed in /usr/bin, say)
// the user's documents folder, which the export creates when it is missing.
ExportFolder export_folder(const std::filesystem::path& program_folder, const EnvironmentLookup& environment);

}  // namespace tarnlow
