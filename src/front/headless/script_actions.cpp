/*
 * Defines the script's actions as one constant table, each row pairing a check of a line's
 * arguments with the step that carries it out on the headless window. ScriptLine wraps the parsed
 * JSON array and records the first reason it does not fit. The checks call expect and
 * expect_control on it, and perform later reads the same arguments, relying on the check having
 * passed. script_action finds a row by exact name, and each perform returns a Step telling the
 * caller whether to go on, close or report a timeout.
 */
#include "front/headless/script_actions.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/document_state.h"
#include "front/headless/state_dump.h"
#include "ui/window_operations.h"

namespace tarnlow {
namespace {

using Json = nlohmann::json;

// Letter case is ignored, but the four-iterator std::equal also requires equal lengths. So
// "ctrl+o" matches "Ctrl+O", while "Ctrl" matches nothing.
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
  return Key::other;
}

std::optional<LocalDateTime> parse_moment(const std::string& text) {
  LocalDateTime moment;
  char tail = 0;
  // %4d and %2d cap each field's digits. %c catches anything after the seconds, which makes sscanf
  // return 7 and refuses the text, so only text that ends right after the seconds gives exactly 6.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &moment.year, &moment.month, &moment.day, &moment.hour,
                  &moment.minute, &moment.second, &tail) != 6) {
    return std::nullopt;
  }
  // Each field is checked against its own range only: day 31 passes for every month, and the year
  // is not checked at all.
  const bool valid = moment.month >= 1 && moment.month <= 12 && moment.day >= 1 && moment.day <= 31 &&
                     moment.hour >= 0 && moment.hour <= 23 && moment.minute >= 0 && moment.minute <= 59 &&
                     moment.second >= 0 && moment.second <= 59;
  return valid ? std::optional(moment) : std::nullopt;
}

std::optional<LocalDateTime> moment_of(const ScriptLine& line) {
  // Both the check and the perform of "clock" call this, so the text is parsed twice. Perform
  // dereferences the result because the check has already seen a value.
  return line.argument_count() == 1 && line.argument(1).is_string() ? parse_moment(line.text(1)) : std::nullopt;
}

bool takes_no_arguments(ScriptLine& line) { return line.expect(line.argument_count() == 0, "takes no arguments"); }

bool one_control(ScriptLine& line, std::initializer_list<ControlKind> kinds, std::string_view what) {
  // expect_control runs first, so a bad control name is reported before a wrong argument count.
  return line.expect_control(1, kinds) && line.expect(line.argument_count() == 1, what);
}

bool control_and_text(ScriptLine& line, std::initializer_list<ControlKind> kinds, std::string_view what) {
  return line.expect_control(1, kinds) && line.expect(line.argument_count() == 2 && line.argument(2).is_string(), what);
}

bool one_column(ScriptLine& line) {
  // The integer test comes first, so get<int> is reached only for an integer argument. The column
  // must then lie in [0, column_count) of the table being shown.
  return line.expect(line.argument_count() == 1 && line.argument(1).is_number_integer(), "expects a column") &&
         line.expect(line.argument(1).get<int>() >= 0 && line.argument(1).get<int>() < table_store().column_count(),
                     "no such column");
}

// Two corners: row, column, row, column.
bool two_corners(ScriptLine& line) {
  bool integers = line.argument_count() == 4;
  // The loop stops at the first non-integer, so the get<std::int64_t> calls below only ever read
  // integers.
  for (std::size_t i = 1; integers && i <= 4; ++i) integers = line.argument(i).is_number_integer();
  if (!line.expect(integers, "expects two corners: row, column, row, column")) return false;
  const auto is_row = [&](std::size_t i) {
    const auto row = line.argument(i).get<std::int64_t>();
    return row >= 0 && row < table_store().row_count();
  };
  const auto is_column = [&](std::size_t i) {
    const auto column = line.argument(i).get<std::int64_t>();
    return column >= 0 && column < table_store().column_count();
  };
  // With 10 rows and 3 columns, [0, 2, 9, 0] fits. [0, 3, 9, 0] fails on its second argument and
  // is reported as "no such cell".
  return line.expect(is_row(1) && is_column(2) && is_row(3) && is_column(4), "no such cell");
}

bool is_summary(const ScriptLine& line) {
  return line.argument_count() == 1 && line.argument(1).is_string() && line.text(1) == "summary";
}

// An action that is one operation of the window, with nothing to pass.
template <void (HeadlessToolkit::*operation)()>
Step window_operation(ScriptStage& stage, const ScriptLine&) {
  (stage.window.*operation)();
  // Taking the member as a template argument turns each window operation into a plain function the
  // table can hold. Such operations always continue the script.
  return Step::next;
}

using enum ControlKind;

// Lookup is by exact, case-sensitive name, so with two rows of the same name only the first would
// ever be found.
constexpr ScriptAction kActions[] = {
    {"dialog",
     [](ScriptLine& line) {
       // Zero arguments or one text. ["dialog"] queues nullopt as the answer, and ["dialog", path]
       // queues that path.
       return line.expect(line.argument_count() <= 1 && (line.argument_count() == 0 || line.argument(1).is_string()),
                          "expects at most one path");
     },
     [](ScriptStage& stage, const ScriptLine& line) {
       stage.window.queue_dialog_answer(line.argument_count() == 0 ? std::nullopt : std::optional(line.text(1)));
       return Step::next;
     }},
    {"answer",
     [](ScriptLine& line) {
       // Text equality is exact, so "OK" is refused.
       return line.expect(line.argument_count() == 1 && line.argument(1).is_string() &&
                              (line.text(1) == "ok" || line.text(1) == "cancel"),
                          "expects \"ok\" or \"cancel\"");
     },
     [](ScriptStage& stage, const ScriptLine& line) {
       stage.window.queue_message_answer(line.text(1) == "ok" ? MessageResult::ok : MessageResult::cancel);
       return Step::next;
     }},
    {"toolbar",
     [](ScriptLine& line) {
       // Only the lower bound is checked here; whether the index names a button is left to
       // click_toolbar_button.
       return line.expect(
           line.argument_count() == 1 && line.argument(1).is_number_integer() && line.argument(1).get<int>() >= 0,
           "expects a button index");
     },
     [](ScriptStage& stage, const ScriptLine& line) {
       stage.window.click_toolbar_button(line.argument(1).get<int>());
       return Step::next;
     }},
    {"click",
     [](ScriptLine& line) {
       return one_control(line, {button, radio_button, check_box}, "expects one control");
     },
     [](ScriptStage& stage, const ScriptLine& line) {
       stage.window.click(line.control(1));
       return Step::next;
     }},
    {"type", [](ScriptLine& line) { return control_and_text(line, {edit_box}, "expects an edit box and a text"); },
     [](ScriptStage& stage, const ScriptLine& line) {
       stage.window.type(line.control(1), line.text(2));
       return Step::next;
     }},
    {"select",
     [](ScriptLine& line) {
       if (!line.expect_control(1, {combo_box}) ||
           !line.expect(line.argument_count() == 2 && line.argument(2).is_number_integer(),
                        "expects a list and an index")) {
         return false;
       }
       const int index = line.argument(2).get<int>();
       // The item count comes from the window's current list. The same index can fit at one point
       // of a script and fail later, once the list has changed.
       const auto items = static_cast<int>(line.window().combo(line.control(1)).items.size());
       return line.expect(index >= 0 && index < items, "no such item");
     },
     [](ScriptStage& stage, const ScriptLine& line) {
       stage.window.select(line.control(1), line.argument(2).get<int>());
       return Step::next;
     }},
    {"key", [](ScriptLine& line) { return control_and_text(line, {}, "expects a control and keys"); },
     [](ScriptStage& stage, const ScriptLine& line) {
       // Any control kind is accepted. A spelling the key table lacks is not refused; it reaches
       // the control as Key::other.
       stage.window.press_key(line.control(1), key_named(line.text(2)));
       return Step::next;
     }},
    {"hover", [](ScriptLine& line) { return one_control(line, {}, "expects one control"); },
     [](ScriptStage& stage, const ScriptLine& line) {
       stage.window.hover(line.control(1));
       return Step::next;
     }},
    {"drop",
     [](ScriptLine& line) {
       // The first argument that is not a text ends the check. An empty list is refused only after
       // the loop, so ["drop"] reports "expects at least one path".
       for (std::size_t i = 1; i <= line.argument_count(); ++i) {
         if (!line.expect(line.argument(i).is_string(), "expects paths")) return false;
       }
       return line.expect(line.argument_count() > 0, "expects at least one path");
     },
     [](ScriptStage& stage, const ScriptLine& line) {
       std::vector<std::string> paths;
       for (std::size_t i = 1; i <= line.argument_count(); ++i) paths.push_back(line.text(i));
       stage.window.drop(std::move(paths));
       return Step::next;
     }},
    {"header", one_column,
     [](ScriptStage& stage, const ScriptLine& line) {
       stage.window.click_header(line.argument(1).get<int>());
       return Step::next;
     }},
    {"column_statistics", one_column,
     [](ScriptStage& stage, const ScriptLine& line) {
       stage.window.choose_column_statistics(line.argument(1).get<int>());
       return Step::next;
     }},
    {"select_cells", two_corners,
     [](ScriptStage& stage, const ScriptLine& line) {
       const auto at = [&](std::size_t i) { return line.argument(i).get<std::int64_t>(); };
       // Corners arrive as row, column, row, column, but are passed as both rows, then both
       // columns: [1, 0, 4, 2] becomes {1, 4, 0, 2}. The check has already bounded the columns by
       // column_count.
       stage.window.select_cells({at(1), at(3), static_cast<int>(at(2)), static_cast<int>(at(4))});
       return Step::next;
     }},
    {"tick", [](ScriptLine& line) { return one_control(line, {timer}, "expects one timer"); },
     [](ScriptStage& stage, const ScriptLine& line) {
       stage.window.tick(line.control(1));
       return Step::next;
     }},
    {"clock",
     [](ScriptLine& line) { return line.expect(moment_of(line).has_value(), "expects \"YYYY-MM-DDTHH:MM:SS\""); },
     [](ScriptStage& stage, const ScriptLine& line) {
       stage.window.fix_local_date_time(*moment_of(line));
       return Step::next;
     }},
    {"hold", takes_no_arguments, window_operation<&HeadlessToolkit::hold_next_thread>},
    {"release", takes_no_arguments, window_operation<&HeadlessToolkit::release_held_thread>},
    {"head",
     [](ScriptLine& line) {
       return line.expect(line.argument_count() == 1 && line.argument(1).is_number_unsigned(),
                          "expects a number of bytes");
     },
     [](ScriptStage&, const ScriptLine& line) {
       // is_number_unsigned refuses negative numbers. The value goes to the shared document state,
       // not to the window.
       document().head_start_bytes = line.argument(1).get<std::uint64_t>();
       return Step::next;
     }},
    {"wait", takes_no_arguments,
     [](ScriptStage& stage, const ScriptLine&) {
       // Waits at most kWaitLimit. If the background threads are still running by then, timed_out
       // ends the script.
       return stage.window.wait_for_threads(kWaitLimit) ? Step::next : Step::timed_out;
     }},
    {"events", takes_no_arguments, window_operation<&HeadlessToolkit::dispatch_pending_events>},
    {"close", takes_no_arguments,
     [](ScriptStage& stage, const ScriptLine&) {
       stage.window.close_main_window();
       // close is the only action in the table whose step ends the script.
       return Step::close;
     }},
    {"dump",
     [](ScriptLine& line) {
       return line.expect(line.argument_count() == 0 || is_summary(line), "takes nothing or \"summary\"");
     },
     [](ScriptStage& stage, const ScriptLine& line) {
       // Writes compact JSON, one object per line. Invalid UTF-8 is replaced rather than throwing,
       // and the flush lets a reader see each dump as soon as it is written.
       stage.dumps << dump_state(stage.window, is_summary(line) ? DumpDetail::summary : DumpDetail::full)
                          .dump(-1, ' ', false, Json::error_handler_t::replace)
                   << '\n'
                   << std::flush;
       return Step::next;
     }},
};

}  // namespace

// action_ is held by reference, so the JSON array must outlive the line. The name is copied at
// once, and element 0 must be a text.
ScriptLine::ScriptLine(const Json& action, const HeadlessToolkit& window)
    : action_(action), window_(window), name_(action[0].get<std::string>()) {}

// The optional is dereferenced without a check, so argument i must already have passed
// expect_control.
Control ScriptLine::control(std::size_t i) const { return *control_named(text(i)); }

// Only the first misfit is kept. Once one is recorded, every later call returns false even when
// its own condition holds, so a chain of checks stops at the first failure.
bool ScriptLine::expect(bool fits, std::string_view what) {
  if (!fits && !misfit_) misfit_ = "\"" + name_ + "\": " + std::string(what);
  return fits && !misfit_;
}

bool ScriptLine::expect_control(std::size_t i, std::initializer_list<ControlKind> kinds) {
  // The count and type are tested before argument(i) is read as text.
  if (!expect(argument_count() >= i && argument(i).is_string(), "expects a control name")) return false;
  const std::optional<Control> control = control_named(text(i));
  if (!expect(control.has_value(), "unknown control")) return false;
  // An empty kinds list skips the kind test, so the named control need only exist.
  return kinds.size() == 0 || expect(std::find(kinds.begin(), kinds.end(), spec_of(*control).kind) != kinds.end(),
                                     "this action does not apply to that control");
}

const ScriptAction* script_action(std::string_view name) {
  const auto found = std::find_if(std::begin(kActions), std::end(kActions),
                                  [name](const ScriptAction& action) { return action.name == name; });
  // Returns a pointer into the constant table, or nullptr for an unknown name.
  return found != std::end(kActions) ? found : nullptr;
}

}  // namespace tarnlow
