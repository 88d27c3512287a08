#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tarnlow {

// The file-name part of a path: what follows its last separator; empty when the
// path ends with a separator.
std::string name_from_path(std::string_view path);

// The extension of the file-name part, from its last dot to the end, dot
// included; empty when the name has no dot.
std::string extension_of(std::string_view path);

// The file system's form of a code-page-936 path text.
std::filesystem::path native_path(std::string_view path);

}  // namespace tarnlow
