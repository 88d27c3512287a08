/*
 * Test helpers: a fresh folder made by mkdtemp and removed with its contents on destruction,
 * environment overrides that are undone on destruction, and a whole-file reader.
 */
#include "test_files.h"

#include <stdlib.h>

#include <fstream>

namespace tarnlow::testing {

TemporaryFolder::TemporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tarnlow-test-XXXXXX").string();
  // mkdtemp fills in the trailing XXXXXX in place, which is why the pattern is a writable
  // std::string buffer.
  path_ = ::mkdtemp(pattern.data());
}

TemporaryFolder::~TemporaryFolder() {
  // Every filesystem call takes this error code, so failures are skipped rather than thrown from
  // the destructor.
  std::error_code ignored;
  // Tests may have taken permissions away; give them back so everything goes.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // permissions follows links, so links are skipped to leave their targets alone.
    if (!it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   ignored);
    }
  }
  // The iterator lists only entries below the folder, so the folder itself is handled here.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TemporaryFolder::write(std::string_view name, std::string_view bytes) const {
  const std::filesystem::path file = path_ / std::filesystem::path(std::string(name));
  // The temporary stream closes at the end of the statement, so the file is complete before its
  // path is returned.
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file;
}

namespace {

void set_environment(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

}  // namespace

ScopedEnvironment::ScopedEnvironment(const Values& values) {
  for (const auto& [name, value] : values) {
    const char* before = std::getenv(name.c_str());
    // Saves the earlier value, or nullopt when the variable was unset, before changing it.
    saved_.emplace_back(name, before != nullptr ? std::optional<std::string>(before) : std::nullopt);
    set_environment(name, value);
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  // Restores in reverse, so a name listed twice ends with the value saved first, which is the one
  // it held before.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) set_environment(it->first, it->second);
}

std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  // Binary mode keeps the bytes unchanged, and a file that cannot be opened gives an empty string.
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace tarnlow::testing
