#pragma once

#include <chrono>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "front/headless/headless_toolkit.h"
#include "ui/form.h"

namespace tarnlow {

// How long ["wait"] lets background work run before the script ends with status 3.
inline constexpr std::chrono::seconds kWaitLimit{120};

// What the script does once a line has been carried out.
enum class Step { next, close, timed_out };

// One script line: an action's name and its arguments. Its checks keep the first
// reason the line cannot be carried out, for the error line.
class ScriptLine {
 public:
  // `action` is a JSON array whose first element is a text.
  ScriptLine(const nlohmann::json& action, const HeadlessToolkit& window);

  const std::string& name() const { return name_; }
  std::size_t argument_count() const { return action_.size() - 1; }
  // The arguments count from 1, after the name.
  const nlohmann::json& argument(std::size_t i) const { return action_[i]; }
  std::string text(std::size_t i) const { return action_[i].get<std::string>(); }
  // The control that argument i names, once expect_control has found it.
  Control control(std::size_t i) const;
  const HeadlessToolkit& window() const { return window_; }

  // Answers whether the line fits so far; a line that does not fit keeps `what` it
  // expected, after the action's name.
  bool expect(bool fits, std::string_view what);
  // Argument i names a control of one of the kinds (any kind when none are given).
  bool expect_control(std::size_t i, std::initializer_list<ControlKind> kinds);
  const std::optional<std::string>& misfit() const { return misfit_; }

 private:
  const nlohmann::json& action_;
  const HeadlessToolkit& window_;
  std::string name_;
  std::optional<std::string> misfit_;
};

// What the actions act on.
struct ScriptStage {
  HeadlessToolkit& window;
  std::ostream& dumps;
};

// NOTE: An action is one row of the table in script_actions.cpp: its name, the
// check of its arguments, and what it does once they fit. A new action is a new
// row; the check runs first, so that a malformed line does nothing.
struct ScriptAction {
  std::string_view name;
  bool (*arguments_fit)(ScriptLine& line);
  Step (*perform)(ScriptStage& stage, const ScriptLine& line);
};

// The action of that name, or nullptr when there is none.
const ScriptAction* script_action(std::string_view name);

}  // namespace tarnlow
