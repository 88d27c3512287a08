/*
 * Runs the script program as a child process in a process group of its own, joined to the test by
 * three pipes for standard input, output and error. The constructor spawns it, send writes one
 * line of JSON per action, and read_until polls both output pipes into pending_output_ and
 * errors_. dump takes one reply line off pending_output_; finish closes input, drains until both
 * outputs close and collects the status. The destructor kills the group if finish has not already
 * reaped it.
 */
#include "script_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

extern char** environ;

namespace tarnlow::testing {
namespace {

struct Pipe {
  int read = -1;
  int write = -1;
};

Pipe make_pipe() {
  std::array<int, 2> ends{};
  // With close-on-exec, the child keeps only the three ends duplicated onto 0, 1 and 2, so closing
  // input_ gives it end of file.
  EXPECT_EQ(::pipe2(ends.data(), O_CLOEXEC), 0);
  return {ends[0], ends[1]};
}

void close_descriptor(int& descriptor) {
  if (descriptor >= 0) ::close(descriptor);
  descriptor = -1;
}

}  // namespace

ScriptProcess::ScriptProcess(const std::filesystem::path& program_folder, std::vector<std::string> launcher,
                             const std::vector<std::string>& options) {
  // Writing to a program that has died must report an error, not end the test run.
  ::signal(SIGPIPE, SIG_IGN);
  Pipe input = make_pipe();
  Pipe output = make_pipe();
  Pipe error = make_pipe();

  std::vector<std::string> arguments = std::move(launcher);
  arguments.insert(arguments.end(), {TARNLOW_SCRIPT_BINARY, "--program-dir", program_folder.string()});
  arguments.insert(arguments.end(), options.begin(), options.end());
  std::vector<char*> argv;
  // argv points into the strings of arguments, so arguments must live until posix_spawnp returns.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input.read, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output.write, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, error.write, STDERR_FILENO);
  // A group of its own, so that a kill reaches the launcher and the program alike.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 makes the child's pid its group id, which is what kill(-pid_) in kill_and_reap relies
  // on.
  posix_spawnattr_setpgroup(&attributes, 0);
  const int spawned = ::posix_spawnp(&pid_, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(spawned, 0) << arguments.front();
  if (spawned != 0) pid_ = -1;

  // The parent must drop the child's ends, or reads of output and error would never see end of
  // file.
  close_descriptor(input.read);
  close_descriptor(output.write);
  close_descriptor(error.write);
  input_ = input.write;
  output_ = output.read;
  error_ = error.read;
}

ScriptProcess::~ScriptProcess() {
  kill_and_reap();
  close_descriptor(input_);
  close_descriptor(output_);
  close_descriptor(error_);
}

ScriptProcess& ScriptProcess::open(const std::filesystem::path& path) {
  return (*this)("dialog", path.string())("toolbar", 0)("wait");
}

void ScriptProcess::send(const std::string& line) {
  const std::string bytes = line + "\n";
  // Loops over partial writes; once input_ is closed, nothing more is sent.
  for (std::size_t done = 0; input_ >= 0 && done < bytes.size();) {
    const ssize_t n = ::write(input_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // The program has gone; what it left behind tells the test why.
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

bool ScriptProcess::read_until(std::chrono::steady_clock::time_point deadline, bool whole_line) {
  for (;;) {
    // A line left over from an earlier read counts at once, without polling.
    if (whole_line && pending_output_.find('\n') != std::string::npos) return true;
    // Both outputs closed means the program has let go of them: success when waiting for end,
    // failure when a line is still missing.
    if (output_ < 0 && error_ < 0) return !whole_line;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    std::array<pollfd, 2> watched{{{output_, POLLIN, 0}, {error_, POLLIN, 0}}};
    if (::poll(watched.data(), watched.size(), static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
    for (pollfd& entry : watched) {
      if (entry.fd < 0 || entry.revents == 0) continue;
      // Refers back to the member so that closing it leaves -1 there, and poll then skips that
      // entry.
      int& descriptor = entry.fd == output_ ? output_ : error_;
      std::string& sink = entry.fd == output_ ? pending_output_ : errors_;
      char buffer[1 << 16];
      const ssize_t n = ::read(descriptor, buffer, sizeof buffer);
      if (n > 0) {
        sink.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // End of file or a real error closes the pipe; an interrupted read is simply tried again
        // next round.
        close_descriptor(descriptor);
      }
    }
  }
}

std::optional<Json> ScriptProcess::dump(std::chrono::seconds deadline, std::string_view detail) {
  if (detail == "full") {
    (*this)("dump");
  } else {
    (*this)("dump", std::string(detail));
  }
  if (!read_until(std::chrono::steady_clock::now() + deadline, true)) return std::nullopt;
  const std::size_t end = pending_output_.find('\n');
  Json dump = Json::parse(pending_output_.substr(0, end), nullptr, /*allow_exceptions=*/false);
  // The line is removed even when it does not parse, so the next dump reads the next reply.
  pending_output_.erase(0, end + 1);
  if (dump.is_discarded()) return std::nullopt;
  return dump;
}

std::optional<int> ScriptProcess::finish(std::chrono::seconds deadline) {
  // End of input is what ends the script.
  close_descriptor(input_);
  if (pid_ < 0 || !read_until(std::chrono::steady_clock::now() + deadline, false)) {
    kill_and_reap();
    return std::nullopt;
  }
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  // A signal maps to 128 plus its number, so a SIGKILL gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::optional<std::vector<std::string>> unprivileged_launcher() {
  // An empty launcher adds nothing before the program.
  if (::geteuid() != 0) return std::vector<std::string>{};
  std::vector<std::string> launcher = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  std::string probe;
  for (const std::string& word : launcher) probe += word + " ";
  probe += "test -x '" + std::string(TARNLOW_SCRIPT_BINARY) + "' >/dev/null 2>&1";
  // The probe runs through the shell and fails when setpriv is missing or the binary is not
  // executable for that user.
  if (std::system(probe.c_str()) != 0) return std::nullopt;
  return launcher;
}

void ScriptProcess::kill_and_reap() {
  // After finish or a failed spawn pid_ is -1, so a second call does nothing.
  if (pid_ < 0) return;
  ::kill(-pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace tarnlow::testing
