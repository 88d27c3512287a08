#include "table/line_handover.h"

#include <memory>

#include "base/decimal_text.h"
#include "base/document_state.h"
#include "table/seven_buttons.h"
#include "ui/window_operations.h"

namespace tarnlow {

std::string full_load_report(std::int64_t line_count, std::int64_t elapsed_ms) {
  // Whole thousands of records a second: those of a whole millisecond, times 1000.
  const std::int64_t rate = elapsed_ms > 0 ? line_count / elapsed_ms * 1000 : 0;
  return "全部数据加载完毕! [耗时 " + decimal_text(elapsed_ms / 1000) + " 秒 | 核心引擎载入效率 " +
         grouped_decimal_text(rate) + " 行/秒]";
}

std::string unclosed_quote_note(std::optional<std::int64_t> line) {
  if (!line) return {};
  return "第" + decimal_text(*line) + "行的引号没有闭合，已按普通文本读取";
}

void finish_loading(const std::shared_ptr<const DocumentRecords>& records, std::string_view corrections) {
  DocumentState& doc = document();
  doc.all_lines = records;
  std::string report = full_load_report(doc.line_count, uptime_ms() - doc.load_started_ms);
  for (const std::string& note : {unclosed_quote_note(records->unclosed_quote_line), std::string(corrections)}) {
    if (!note.empty()) report += " " + note;
  }
  set_status_text(0, report);
  set_seven_buttons(ButtonState::enabled);
  doc.is_idle = 1;
}

void hand_over_loaded_lines() {
  // The load sequence marked the document busy before it started this thread. The
  // read of the file already found every record, so the records are the document
  // as they are. The window thread takes them over, so that all_lines is only ever
  // touched there; is_idle goes back to 1 only once they are in place.
  const std::shared_ptr<const DocumentRecords> records = document().loading_records;
  post_to_window_thread([records] {
    // A document abandoned meanwhile (its file could not be read) is not taken over.
    if (document().loading_records == records) finish_loading(records, {});
  });
}

}  // namespace tarnlow
