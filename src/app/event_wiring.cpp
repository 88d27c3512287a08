#include "app/event_wiring.h"

#include <array>

#include "app/program.h"
#include "filter/export.h"
#include "filter/row_filter.h"
#include "loading/header_line_box.h"
#include "loading/open_file.h"
#include "table/page_navigation.h"
#include "app/form_behaviours.h"

namespace tarnlow {
namespace {

struct Wiring {
  Control control;
  Event event;
  int index;  // the toolbar's button; 0 for every other control
  void (*procedure)();
};

using enum Control;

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
    Wiring{按钮_首页, Event::clicked, 0, go_first_page},
    Wiring{按钮_前页, Event::clicked, 0, go_previous_page},
    Wiring{按钮_后页, Event::clicked, 0, go_next_page},
    Wiring{按钮_尾页, Event::clicked, 0, go_last_page},
    Wiring{按钮_筛选, Event::clicked, 0, handle_filter_click},
    Wiring{时钟, Event::periodic, 0, handle_progress_tick},
    Wiring{按钮_导出, Event::clicked, 0, handle_export_click},
    Wiring{时钟_版权, Event::periodic, 0, alternate_credit_line},
};

}  // namespace

void deliver_event(Control control, Event event, int index) {
  for (const Wiring& wiring : kWiring) {
    if (wiring.control == control && wiring.event == event && wiring.index == index) {
      wiring.procedure();
      return;
    }
  }
}

bool is_wired(Control control, Event event) {
  for (const Wiring& wiring : kWiring) {
    if (wiring.control == control && wiring.event == event) return true;
  }
  return false;
}

}  // namespace tarnlow
