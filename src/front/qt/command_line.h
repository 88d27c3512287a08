#pragma once

#include <iosfwd>
#include <optional>
#include <span>
#include <string>

namespace tarnlow {

enum class CommandRequest { open_window, show_usage, show_version, reject };

struct CommandLine {
  CommandRequest request = CommandRequest::open_window;
  // The file named on the command line, to open once the window is up.
  std::optional<std::string> file;
};

// Reads `tarnlow [FILE]`, `tarnlow --help` and `tarnlow --version`. The arguments
// exclude the program's name. A `--` ends the options, so that a file whose name
// starts with a dash can still be named.
CommandLine parse_command_line(std::span<const char* const> arguments);

// Answers what the command line asks for without a window: the usage, the version
// or a rejection, written to `out` or `err`, and the exit status. Nothing when the
// window is to open.
std::optional<int> answer_without_window(const CommandLine& command, std::ostream& out, std::ostream& err);

}  // namespace tarnlow
