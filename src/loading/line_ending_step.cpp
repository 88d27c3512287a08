/*
 * Two load steps that act on the shared document state: one picks the majority line end from the
 * counts, the other refuses UTF-16 content and otherwise makes line_count the exact record count.
 */
#include "loading/line_ending_step.h"

#include "base/document_state.h"
#include "ui/window_operations.h"

namespace tarnlow {

void analyse_line_endings(const LineEndCounts& counts) {
  DocumentState& doc = document();
  set_status_text(0, "正在检查换行控制符情况,这可能需要稍等一会儿...");
  // doc.line_count must still hold the raw line count here; check_byte_order_mark later replaces
  // it with the record count.
  doc.line_separator = separator_of(choose_line_end(counts, doc.line_count));
}

MarkStep check_byte_order_mark(std::string_view head, const DocumentRecords& lines) {
  set_status_text(0, "正在检查文件是否存在BOM头信息...");
  process_pending_events();
  if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF")) return MarkStep::refused_utf16;
  document().line_count = lines.count();
  return MarkStep::passed;
}

}  // namespace tarnlow
