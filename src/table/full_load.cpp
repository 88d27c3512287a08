#include "table/full_load.h"

#include <cassert>

#include "base/document_state.h"
#include "base/number_text.h"
#include "base/text_conversion.h"
#include "table/line_reader.h"
#include "table/seven_buttons.h"
#include "ui/window_operations.h"

namespace tarnlow {

void update_page_label() {
  DocumentState& doc = document();
  const std::int64_t rows = data_row_count(doc.line_count);
  const std::int64_t pages = page_count(rows);
  set_caption(Control::标签_总页数, "/" + decimal_text(pages) + ansi_text("页,共") + grouped_decimal_text(rows) +
                                        ansi_text("行(除标题行),以及") + decimal_text(list_column_count() - 1) +
                                        ansi_text("个字段"));
  doc.total_pages = pages;
}

std::string full_load_report(std::int64_t line_count, std::int64_t elapsed_ms) {
  // Whole thousands of lines a second: the lines of a whole millisecond, times 1000.
  const std::int64_t rate = elapsed_ms > 0 ? line_count / elapsed_ms * 1000 : 0;
  return ansi_text("全部数据加载完毕! [耗时 ") + decimal_text(elapsed_ms / 1000) + ansi_text(" 秒 | 核心引擎载入效率 ") +
         grouped_decimal_text(rate) + ansi_text(" 行/秒]");
}

void full_load(OutOfMemoryHandler on_out_of_memory) {
  DocumentState& doc = document();
  doc.is_idle = 0;
  const std::int64_t started = uptime_ms();
  LineTable::Split split =
      LineTable::split(doc.content_buffer, doc.line_separator, doc.stop_background_load, doc.line_count);
  switch (split.outcome) {
    case ScanOutcome::complete: break;
    // The window is closing: the document is about to be released.
    case ScanOutcome::stopped: return;
    case ScanOutcome::out_of_memory: post_to_window_thread(on_out_of_memory); return;
  }
  const std::int64_t elapsed = uptime_ms() - started;
  // The window thread takes the lines over, so that all_lines is only ever touched
  // there; is_idle goes back to 1 only once they are in place.
  auto finished = std::make_shared<LineTable>(std::move(split.lines));
  post_to_window_thread([finished, elapsed] {
    DocumentState& doc = document();
    doc.all_lines = std::move(*finished);
    // The line count was made exact when the line ends were normalised.
    assert(doc.all_lines.size() == doc.line_count);
    set_status_text(0, full_load_report(doc.line_count, elapsed));
    set_seven_buttons(ButtonState::enabled);
    doc.is_idle = 1;
  });
}

}  // namespace tarnlow
