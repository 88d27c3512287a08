/*
 * Drives the program from a script. run_script builds an in-memory HeadlessToolkit, registers
 * ScriptSession::run as the window's user session, starts the program and returns the status the
 * session recorded. The session reads the script a line at a time, parses each line as a JSON
 * array, checks its arguments and acts on the window. It stops at the first malformed line, a wait
 * that runs out of time, or a close. Every check goes through one expect helper that keeps only
 * the first reason, which becomes the error line with the script's line number.
 */
#include "front/headless/script_driver.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/program.h"
#include "front/headless/headless_toolkit.h"
#include "front/headless/state_dump.h"
#include "ui/form.h"
#include "ui/window_operations.h"

namespace tarnlow {
namespace {

using Json = nlohmann::json;

// The longest a ["wait"] line lets background threads run before the script ends as timed out.
constexpr std::chrono::seconds kWaitLimit{120};

// A script line that cannot be carried out: the reason, for the error line.
struct Malformed {
  std::string reason;
};

// How a performed line leaves the run: go on, end normally, or end as timed out.
enum class Step { next, close, timed_out };

bool same_letters(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// Keys spelt as Qt spells key sequences ("Return", "Ctrl+PgDown"), letter case
// aside. Any other key, or these with other modifiers, is one the program does
// not act on.
Key key_named(std::string_view spelling) {
  struct Spelling {
    std::string_view text;
    Key key;
  };
  constexpr Spelling kSpellings[] = {
      {"Return", Key::enter},
      {"Enter", Key::enter},
      {"Ctrl+O", Key::ctrl_o},
      {"Ctrl+PgDown", Key::ctrl_page_down},
      {"Ctrl+PageDown", Key::ctrl_page_down},
      {"Ctrl+PgUp", Key::ctrl_page_up},
      {"Ctrl+PageUp", Key::ctrl_page_up},
      {"Ctrl+Home", Key::ctrl_home},
      {"Ctrl+End", Key::ctrl_end},
  };
  for (const Spelling& s : kSpellings) {
    if (same_letters(spelling, s.text)) return s.key;
  }
  // An unknown spelling is not an error; it reaches the control as Key::other.
  return Key::other;
}

// Holds references to the window and the streams given by run_script, along with the status the
// run ends with. It must stay alive as long as the window may call run.
class ScriptSession {
 public:
  ScriptSession(HeadlessToolkit& window, std::istream& script, std::ostream& dumps, std::ostream& errors)
      : window_(window), script_(script), dumps_(dumps), errors_(errors) {}

  ScriptStatus status() const { return status_; }

  void run() {
    std::string line;
    // line_number counts every line read, blank ones included, so error lines match the script's
    // own numbering.
    for (int line_number = 1; std::getline(script_, line); ++line_number) {
      // Lines of only spaces, tabs or carriage returns are skipped; a carriage return elsewhere is
      // JSON whitespace, so CRLF scripts still parse.
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      // note_user_action is called before and after each step, even when the step turns out
      // malformed.
      window_.note_user_action();
      std::optional<Malformed> malformed;
      const Step step = perform(line, malformed);
      window_.note_user_action();
      // A malformed line stops the run with status malformed, and nothing after it is read.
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
  Step perform(const std::string& line, std::optional<Malformed>& malformed) {
    // With allow_exceptions false, invalid JSON comes back as a discarded value instead of
    // throwing.
    const Json action = Json::parse(line, nullptr, /*allow_exceptions=*/false);
    // The tests are ordered so that action[0] is read only from a non-empty array. Both [] and
    // {"a":1} get this reason.
    if (action.is_discarded() || !action.is_array() || action.empty() || !action[0].is_string()) {
      malformed = Malformed{"not a JSON array that starts with an action name"};
      return Step::next;
    }
    const std::string name = action[0].get<std::string>();
    const std::size_t arguments = action.size() - 1;
    // Records only the first failure. Once it is set, every later expect returns false, so each
    // branch's chain of checks stops there.
    auto expect = [&](bool ok, const char* what) {
      if (!ok && !malformed) malformed = Malformed{"\"" + name + "\": " + what};
      return ok && !malformed;
    };
    auto text_at = [&](std::size_t i) { return action[i].get<std::string>(); };
    // Answers the control that argument i names when it exists and, if kinds is not empty, is one
    // of those kinds. Otherwise it records why and answers nullopt.
    auto control_at = [&](std::size_t i, std::initializer_list<ControlKind> kinds) -> std::optional<Control> {
      if (!expect(arguments >= i && action[i].is_string(), "expects a control name")) return std::nullopt;
      const std::optional<Control> control = control_named(text_at(i));
      if (!expect(control.has_value(), "unknown control")) return std::nullopt;
      const ControlKind kind = spec_of(*control).kind;
      if (kinds.size() != 0 && !expect(std::find(kinds.begin(), kinds.end(), kind) != kinds.end(),
                                       "this action does not apply to that control")) {
        return std::nullopt;
      }
      return control;
    };

    // Every branch finishes its checks before touching the window, so a malformed line changes
    // nothing there.
    if (name == "dialog") {
      if (!expect(arguments <= 1 && (arguments == 0 || action[1].is_string()), "expects at most one path")) {
        return Step::next;
      }
      window_.queue_dialog_answer(arguments == 0 ? std::nullopt : std::optional(text_at(1)));
    } else if (name == "answer") {
      if (!expect(arguments == 1 && action[1].is_string() && (text_at(1) == "ok" || text_at(1) == "cancel"),
                  "expects \"ok\" or \"cancel\"")) {
        return Step::next;
      }
      window_.queue_message_answer(text_at(1) == "ok" ? MessageResult::ok : MessageResult::cancel);
    } else if (name == "toolbar") {
      if (!expect(arguments == 1 && action[1].is_number_integer() && action[1].get<int>() >= 0,
                  "expects a button index")) {
        return Step::next;
      }
      window_.click_toolbar_button(action[1].get<int>());
    } else if (name == "click") {
      const auto control = control_at(1, {ControlKind::button, ControlKind::radio_button, ControlKind::check_box});
      // control_at runs before the count test, so an unknown control is reported before an extra
      // argument.
      if (control && expect(arguments == 1, "expects one control")) window_.click(*control);
    } else if (name == "type") {
      const auto control = control_at(1, {ControlKind::edit_box});
      if (control && expect(arguments == 2 && action[2].is_string(), "expects an edit box and a text")) {
        window_.type(*control, text_at(2));
      }
    } else if (name == "select") {
      const auto control = control_at(1, {ControlKind::combo_box});
      // Short-circuiting keeps get<int> from reading a non-integer. The index must lie within the
      // combo's current items.
      if (control && expect(arguments == 2 && action[2].is_number_integer(), "expects a list and an index") &&
          expect(action[2].get<int>() >= 0 &&
                     action[2].get<int>() < static_cast<int>(window_.combo(*control).items.size()),
                 "no such item")) {
        window_.select(*control, action[2].get<int>());
      }
    } else if (name == "key") {
      const auto control = control_at(1, {});
      if (control && expect(arguments == 2 && action[2].is_string(), "expects a control and keys")) {
        window_.press_key(*control, key_named(text_at(2)));
      }
    } else if (name == "hover") {
      const auto control = control_at(1, {});
      if (control && expect(arguments == 1, "expects one control")) window_.hover(*control);
    } else if (name == "drop") {
      std::vector<std::string> paths;
      for (std::size_t i = 1; i <= arguments; ++i) {
        // The first non-text argument ends the line. An empty list is refused only after the loop.
        if (!expect(action[i].is_string(), "expects paths")) return Step::next;
        paths.push_back(text_at(i));
      }
      if (expect(!paths.empty(), "expects at least one path")) window_.drop(std::move(paths));
    } else if (name == "header" || name == "column_statistics") {
      // Both actions share the column check: an integer in [0, column_count) of the shown table.
      if (!expect(arguments == 1 && action[1].is_number_integer(), "expects a column") ||
          !expect(action[1].get<int>() >= 0 && action[1].get<int>() < table_store().column_count(), "no such column")) {
        return Step::next;
      }
      if (name == "header") window_.click_header(action[1].get<int>());
      if (name == "column_statistics") window_.choose_column_statistics(action[1].get<int>());
    } else if (name == "select_cells") {
      const auto at = [&](std::size_t i) { return action[i].get<std::int64_t>(); };
      // all_of runs only when there are exactly four arguments, so the get<std::int64_t> calls
      // below read integers only.
      const bool integers = arguments == 4 && std::all_of(action.begin() + 1, action.end(), [](const Json& argument) {
                              return argument.is_number_integer();
                            });
      if (!expect(integers, "expects two corners: row, column, row, column")) return Step::next;
      const auto is_row = [](std::int64_t row) { return row >= 0 && row < table_store().row_count(); };
      const auto is_column = [](std::int64_t column) { return column >= 0 && column < table_store().column_count(); };
      if (expect(is_row(at(1)) && is_column(at(2)) && is_row(at(3)) && is_column(at(4)), "no such cell")) {
        // Rows come first, then columns, so the corners [2, 1, 5, 3] become {2, 5, 1, 3}.
        window_.select_cells({at(1), at(3), static_cast<int>(at(2)), static_cast<int>(at(4))});
      }
    } else if (name == "tick") {
      const auto control = control_at(1, {ControlKind::timer});
      if (control && expect(arguments == 1, "expects one timer")) window_.tick(*control);
    } else if (name == "clock") {
      const std::optional<LocalDateTime> moment =
          arguments == 1 && action[1].is_string() ? parse_moment(text_at(1)) : std::nullopt;
      if (expect(moment.has_value(), "expects \"YYYY-MM-DDTHH:MM:SS\"")) window_.fix_local_date_time(*moment);
    } else if (name == "hold" || name == "release" || name == "wait" || name == "events" || name == "close") {
      // All five take no arguments. Only wait and close can end the script: wait when its threads
      // outlast kWaitLimit.
      if (!expect(arguments == 0, "takes no arguments")) return Step::next;
      if (name == "hold") window_.hold_next_thread();
      if (name == "release") window_.release_held_thread();
      if (name == "events") window_.dispatch_pending_events();
      if (name == "wait" && !window_.wait_for_threads(kWaitLimit)) return Step::timed_out;
      if (name == "close") {
        window_.close_main_window();
        return Step::close;
      }
    } else if (name == "dump") {
      const bool summary = arguments == 1 && action[1].is_string() && text_at(1) == "summary";
      if (!expect(arguments == 0 || summary, "takes nothing or \"summary\"")) return Step::next;
      // Writes one compact JSON object per line, with invalid UTF-8 replaced instead of throwing.
      // The flush makes each dump visible at once.
      dumps_ << dump_state(window_, summary ? DumpDetail::summary : DumpDetail::full)
                    .dump(-1, ' ', false, Json::error_handler_t::replace)
             << '\n'
             << std::flush;
    } else {
      // Reached by any name not matched above, including one that differs only in letter case.
      expect(false, "unknown action");
    }
    return Step::next;
  }

  static std::optional<LocalDateTime> parse_moment(const std::string& text) {
    LocalDateTime moment;
    char tail = 0;
    // %c catches anything after the seconds; sscanf then returns 7 and the text is refused.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &moment.year, &moment.month, &moment.day, &moment.hour,
                    &moment.minute, &moment.second, &tail) != 6) {
      return std::nullopt;
    }
    // Each field is checked against its own range only: day 31 passes for every month, and the
    // year is unchecked.
    const bool valid = moment.month >= 1 && moment.month <= 12 && moment.day >= 1 && moment.day <= 31 &&
                       moment.hour >= 0 && moment.hour <= 23 && moment.minute >= 0 && moment.minute <= 59 &&
                       moment.second >= 0 && moment.second <= 59;
    return valid ? std::optional(moment) : std::nullopt;
  }

  HeadlessToolkit& window_;
  std::istream& script_;
  std::ostream& dumps_;
  std::ostream& errors_;
  ScriptStatus status_ = ScriptStatus::ok;
};

}  // namespace

ScriptStatus run_script(std::istream& script, std::ostream& dumps, std::ostream& errors,
                        const std::filesystem::path& program_folder, const std::optional<std::string>& file_to_open) {
  // The window and the session live on this call's stack. The callback that captures session by
  // reference is good only until run_script returns.
  HeadlessToolkit window(program_folder);
  ScriptSession session(window, script, dumps, errors);
  window.set_user_session([&session] { session.run(); });
  start_program(window, file_to_open);
  // Read after start_program returns. It stays ok unless the session recorded a malformed line or
  // a timeout.
  return session.status();
}

}  // namespace tarnlow
