/*
 * Turns the arguments, without the program's name, into a request and an optional file.
 * answer_without_window then either prints the usage or the version and gives an exit status, or
 * gives nothing so that the window opens. Parsing stops at the first help, version, unknown option
 * or second file name.
 */
#include "front/qt/command_line.h"

#include <ostream>
#include <string_view>

namespace tarnlow {
namespace {

constexpr std::string_view kUsage =
    "usage: tarnlow [FILE]\n"
    "       tarnlow --help | --version\n"
    "\n"
    "Views, filters and exports big comma-separated files in UTF-8 or GBK.\n"
    "\n"
    "  FILE       the file to open once the window is up\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n";
constexpr std::string_view kVersion = "Tarnlow 2.3.1\n";
// The status of a command line the program does not understand, as usual for
// command-line programs; 1 is left for failures of a well-formed request.
constexpr int kMisuseStatus = 2;

}  // namespace

// The first deciding argument wins: "--help --bogus" shows the usage, while "--bogus --help" is
// rejected. After "--", even "-x" or a second "--" counts as a file name.
CommandLine parse_command_line(std::span<const char* const> arguments) {
  CommandLine command;
  bool options_ended = false;
  for (const std::string_view argument : arguments) {
    if (!options_ended && argument == "--") {
      options_ended = true;
    } else if (!options_ended && argument == "--help") {
      return {CommandRequest::show_usage, {}};
    } else if (!options_ended && argument == "--version") {
      return {CommandRequest::show_version, {}};
    } else if (!options_ended && argument.size() > 1 && argument.starts_with('-')) {
      return {CommandRequest::reject, {}};
    } else if (command.file) {
      return {CommandRequest::reject, {}};
    } else {
      command.file = std::string(argument);
    }
  }
  return command;
}

std::optional<int> answer_without_window(const CommandLine& command, std::ostream& out, std::ostream& err) {
  switch (command.request) {
    case CommandRequest::open_window: return std::nullopt;
    case CommandRequest::show_usage: out << kUsage; return 0;
    case CommandRequest::show_version: out << kVersion; return 0;
    // Misuse prints the usage to the error stream and exits with 2.
    case CommandRequest::reject: err << kUsage; return kMisuseStatus;
  }
  // Reached only for a request value outside the enum's four.
  return std::nullopt;
}

}  // namespace tarnlow
