/*
 * Routes what a toolkit reports to the form's procedures through three constant tables, each
 * searched front to back. deliver_event runs only the first entry matching control, event and
 * index, while deliver_column_action runs every entry for the action. A key runs the first entry
 * whose key matches and whose focus is empty or equal to the focused control. Most keys act by
 * posting a click on a button through press, so a key and a click share one path.
 */
#include "app/event_wiring.h"

#include <array>
#include <optional>

#include "app/form_behaviours.h"
#include "app/program.h"
#include "filter/export.h"
#include "filter/row_filter.h"
#include "loading/header_line_box.h"
#include "loading/open_file.h"
#include "loading/separator_box.h"
#include "order/selection_totals.h"
#include "order/statistics_command.h"
#include "order/table_sort.h"
#include "table/page_navigation.h"
#include "ui/window_operations.h"

namespace tarnlow {
namespace {

struct Wiring {
  Control control;
  Event event;
  int index;  // the toolbar's button; 0 for every other control
  void (*procedure)();
};

using enum Control;

// A control may appear once per event, as 单选框_utf8 does for clicked and mouse_moved. A later entry
// repeating control, event and index would never run, since deliver_event stops at the first
// match.
constexpr std::array kWiring{
    Wiring{主窗口, Event::created, 0, on_main_window_created},
    Wiring{主窗口, Event::will_be_destroyed, 0, on_main_window_closing},
    Wiring{工具条1, Event::clicked, 0, open_with_dialog},
    Wiring{按钮_打开, Event::clicked, 0, open_with_dialog},
    Wiring{单选框_utf8, Event::clicked, 0, force_utf8_rendering},
    Wiring{单选框_ansi, Event::clicked, 0, force_ansi_rendering},
    Wiring{单选框_utf8, Event::mouse_moved, 0, show_encoding_tooltip},
    Wiring{选择框_仅预览, Event::mouse_moved, 0, show_preview_only_tooltip},
    Wiring{编辑框_标题行, Event::mouse_moved, 0, show_header_line_tooltip},
    Wiring{编辑框_标题行, Event::confirmed, 0, apply_header_line_box},
    Wiring{编辑框_分隔符, Event::confirmed, 0, apply_separator_box},
    Wiring{按钮_首页, Event::clicked, 0, go_first_page},
    Wiring{按钮_前页, Event::clicked, 0, go_previous_page},
    Wiring{按钮_后页, Event::clicked, 0, go_next_page},
    Wiring{按钮_尾页, Event::clicked, 0, go_last_page},
    Wiring{按钮_筛选, Event::clicked, 0,
           [] {
             // An entry holds one procedure, so this lambda runs both on every click of the filter
             // button, the filter's handler first.
             handle_filter_click();
             keep_sort_for_new_result();
           }},
    Wiring{时钟, Event::periodic, 0, handle_progress_tick},
    Wiring{按钮_导出, Event::clicked, 0, handle_export_click},
    Wiring{选择框_所有字段, Event::clicked, 0, follow_every_field_box},
    Wiring{时钟_版权, Event::periodic, 0, alternate_credit_line},
    Wiring{超级列表框, Event::selection_changed, 0, show_selection_totals},
};

struct ColumnWiring {
  ColumnAction action;
  void (*procedure)(int column);
};

constexpr std::array kColumnWiring{
    ColumnWiring{ColumnAction::header_clicked, click_column_header},
    ColumnWiring{ColumnAction::statistics, run_column_statistics},
};

// A key does what a click on the button does, and nothing while the button is
// disabled.
void press(Control button) {
  if (is_enabled(button)) deliver_event(button, Event::clicked);
}

struct KeyWiring {
  std::optional<Control> focus;  // nothing: wherever the focus is in the window
  Key key;
  void (*procedure)();
};

constexpr std::optional<Control> kAnywhere;

// For a key listed more than once, an entry with a fixed focus wins only if it comes before the
// kAnywhere entry. Ctrl+O sends the toolbar's button 0 click directly, without press.
constexpr std::array kKeyWiring{
    KeyWiring{编辑框_值, Key::enter, [] { press(按钮_筛选); }},
    KeyWiring{编辑框_页码, Key::enter, go_to_page},
    KeyWiring{kAnywhere, Key::ctrl_o, [] { deliver_event(工具条1, Event::clicked, 0); }},
    KeyWiring{kAnywhere, Key::ctrl_page_down, [] { press(按钮_后页); }},
    KeyWiring{kAnywhere, Key::ctrl_page_up, [] { press(按钮_前页); }},
    KeyWiring{kAnywhere, Key::ctrl_home, [] { press(按钮_首页); }},
    KeyWiring{kAnywhere, Key::ctrl_end, [] { press(按钮_尾页); }},
};

const KeyWiring* key_wiring(Control focus, Key key) {
  for (const KeyWiring& wiring : kKeyWiring) {
    // Enter with the focus in 编辑框_页码 matches the second entry and runs go_to_page. Enter in any
    // control not listed matches nothing and yields null.
    if (wiring.key == key && (!wiring.focus || *wiring.focus == focus)) return &wiring;
  }
  return nullptr;
}

}  // namespace

void deliver_key(Control focus, Key key) {
  if (const KeyWiring* wiring = key_wiring(focus, key)) wiring->procedure();
}

// Uses the same lookup as deliver_key, so a toolkit keeps back exactly the keys that would run
// something.
bool handles_key(Control focus, Key key) { return key_wiring(focus, key) != nullptr; }

void deliver_event(Control control, Event event, int index) {
  for (const Wiring& wiring : kWiring) {
    if (wiring.control == control && wiring.event == event && wiring.index == index) {
      wiring.procedure();
      return;
    }
  }
}

void deliver_column_action(ColumnAction action, int column) {
  for (const ColumnWiring& wiring : kColumnWiring) {
    // There is no early return, so every entry with the action runs, in table order.
    if (wiring.action == action) wiring.procedure(column);
  }
}

bool is_wired(Control control, Event event) {
  for (const Wiring& wiring : kWiring) {
    if (wiring.control == control && wiring.event == event) return true;
  }
  return false;
}

}  // namespace tarnlow
