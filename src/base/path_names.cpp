#include "base/path_names.h"

#include "base/text_conversion.h"

namespace tarnlow {

std::string name_from_path(std::string_view path) {
  const std::size_t separator = path.rfind('/');
  return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

std::string extension_of(std::string_view path) {
  const std::string name = name_from_path(path);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::filesystem::path native_path(std::string_view path) { return std::filesystem::path(std::string(path)); }

std::string shown_path(std::string_view path) {
  std::string text;
  // The bytes after a NUL could not be part of any path the system gave.
  append_utf8_repaired(path, text);
  return text;
}

}  // namespace tarnlow
