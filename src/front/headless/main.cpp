/*
 * Parses the command line of the headless script runner and passes the script to run_script, whose
 * status becomes the exit code. The script comes from a named file or from standard input. Any
 * misuse prints the usage line and exits with the malformed status, 2.
 */
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "front/headless/script_driver.h"

namespace {

int usage() {
  std::cerr << "usage: tarnlow-script [--program-dir DIR] [--open FILE] [SCRIPT]\n";
  return static_cast<int>(tarnlow::ScriptStatus::malformed);
}

}  // namespace

int main(int argc, char** argv) {
  std::error_code ignored;
  // The default is the folder of the running executable. If the link cannot be read, the error is
  // ignored and the path is empty.
  std::filesystem::path program_folder = std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path();
  std::optional<std::string> file_to_open;
  std::string_view script_path = "-";
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--program-dir" && i + 1 < argc) {
      program_folder = argv[++i];
    } else if (argument == "--open" && i + 1 < argc && !file_to_open) {
      // Only the first --open is taken; a second one falls through to the checks below and ends in
      // usage.
      file_to_open = argv[++i];
    } else if (script_path == "-" && (argument == "-" || !argument.starts_with("--"))) {
      // A plain argument is the script only while none has been chosen; "-" keeps standard input,
      // and an unknown "--" option is refused.
      script_path = argument;
    } else {
      return usage();
    }
  }
  if (script_path == "-") {
    return static_cast<int>(tarnlow::run_script(std::cin, std::cout, std::cerr, program_folder, file_to_open));
  }
  std::ifstream script{std::string(script_path)};
  if (!script) {
    std::cerr << "tarnlow-script: cannot read " << script_path << '\n';
    return usage();
  }
  return static_cast<int>(tarnlow::run_script(script, std::cout, std::cerr, program_folder, file_to_open));
}
