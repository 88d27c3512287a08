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

// Paths are kept as the bytes the system gave, whatever they are, and opened with
// those very bytes.
std::filesystem::path native_path(std::string_view path);

// A path, or a part of one, as text to show: its bytes read as UTF-8, with U+FFFD
// for bytes that are not.
std::string shown_path(std::string_view path);

}  // namespace tarnlow
