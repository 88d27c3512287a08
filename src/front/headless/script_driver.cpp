#include "front/headless/script_driver.h"

#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/program.h"
#include "front/headless/headless_toolkit.h"
#include "front/headless/script_actions.h"

namespace tarnlow {
namespace {

using Json = nlohmann::json;

// A script line that cannot be carried out: the reason, for the error line.
struct Malformed {
  std::string reason;
};

class ScriptSession {
 public:
  ScriptSession(HeadlessToolkit& window, std::istream& script, std::ostream& dumps, std::ostream& errors)
      : stage_{window, dumps}, script_(script), errors_(errors) {}

  ScriptStatus status() const { return status_; }

  void run() {
    std::string line;
    for (int line_number = 1; std::getline(script_, line); ++line_number) {
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      stage_.window.note_user_action();
      std::optional<Malformed> malformed;
      const Step step = perform(line, malformed);
      stage_.window.note_user_action();
      if (malformed) {
        errors_ << "tarnlow-script: line " << line_number << ": " << malformed->reason << '\n';
        status_ = ScriptStatus::malformed;
        return;
      }
      if (step == Step::timed_out) {
        errors_ << "tarnlow-script: line " << line_number << ": the background load did not finish within "
                << kWaitLimit.count() << " s\n";
        status_ = ScriptStatus::timed_out;
        return;
      }
      if (step == Step::close) return;
    }
  }

 private:
  Step perform(const std::string& text, std::optional<Malformed>& malformed) {
    const Json action = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (action.is_discarded() || !action.is_array() || action.empty() || !action[0].is_string()) {
      malformed = Malformed{"not a JSON array that starts with an action name"};
      return Step::next;
    }
    ScriptLine line(action, stage_.window);
    const ScriptAction* known = script_action(line.name());
    if (known == nullptr) {
      line.expect(false, "unknown action");
    } else if (known->arguments_fit(line)) {
      return known->perform(stage_, line);
    }
    malformed = Malformed{*line.misfit()};
    return Step::next;
  }

  ScriptStage stage_;
  std::istream& script_;
  std::ostream& errors_;
  ScriptStatus status_ = ScriptStatus::ok;
};

}  // namespace

ScriptStatus run_script(std::istream& script, std::ostream& dumps, std::ostream& errors,
                        const std::filesystem::path& program_folder, const std::optional<std::string>& file_to_open) {
  HeadlessToolkit window(program_folder);
  ScriptSession session(window, script, dumps, errors);
  window.set_user_session([&session] { session.run(); });
  start_program(window, file_to_open);
  return session.status();
}

}  // namespace tarnlow
