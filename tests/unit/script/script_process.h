#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script_harness.h"

namespace tarnlow::testing {

// tarnlow-script run as a separate process, fed its script one action at a time.
// Every wait for an answer has a deadline, so a program that hangs fails the test
// instead of stalling the suite; the process is killed when the test lets go of it.
class ScriptProcess {
 public:
  // `launcher` comes before the program on the command line: setpriv, unshare,
  // prlimit or a shell that prepares the process the program runs in. `options`
  // follow the program's folder on the program's own command line.
  explicit ScriptProcess(const std::filesystem::path& program_folder, std::vector<std::string> launcher = {},
                         const std::vector<std::string>& options = {});
  ~ScriptProcess();
  ScriptProcess(const ScriptProcess&) = delete;
  ScriptProcess& operator=(const ScriptProcess&) = delete;

  template <typename... Arguments>
  ScriptProcess& operator()(std::string_view action, Arguments&&... arguments) {
    send(Json::array({std::string(action), Json(std::forward<Arguments>(arguments))...}).dump());
    return *this;
  }
  // Opens the file through the toolbar's dialog and waits for the background load.
  ScriptProcess& open(const std::filesystem::path& path);

  // Asks for a dump and waits for it; nothing when it does not come in time.
  std::optional<Json> dump(std::chrono::seconds deadline, std::string_view detail = "full");
  // Ends the script and waits for the exit status; nothing when the program does
  // not end in time.
  std::optional<int> finish(std::chrono::seconds deadline);
  // What the program wrote to standard error so far.
  const std::string& errors() const { return errors_; }

 private:
  void send(const std::string& line);
  // Reads what the program writes until a whole line of output has arrived, or
  // until both outputs are closed; false when the deadline passes first.
  bool read_until(std::chrono::steady_clock::time_point deadline, bool whole_line);
  void kill_and_reap();

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int error_ = -1;
  std::string pending_output_;
  std::string errors_;
};

// What runs the program as a user to whom permissions apply: nothing for a user
// other than root; as root, setpriv to the unprivileged user "nobody". Nothing at
// all when that user cannot run the program here (no setpriv, or a build folder
// that only root may enter).
std::optional<std::vector<std::string>> unprivileged_launcher();

}  // namespace tarnlow::testing
