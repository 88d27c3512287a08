#include "loading/line_ending_step.h"

#include "base/document_state.h"
#include "base/text_conversion.h"
#include "ui/window_operations.h"

namespace tarnlow {

bool analyse_line_endings(const LineEndCounts& counts) {
  DocumentState& doc = document();
  ByteBuffer& content = *doc.content_buffer;
  set_status_text(0, ansi_text("正在检查换行控制符情况,这可能需要稍等一会儿..."));
  const LineEnd chosen = choose_line_end(counts, doc.line_count);
  if (normalise_line_ends(content, chosen, counts, process_pending_events) != BufferStatus::ok) return false;
  doc.line_separator = separator_of(chosen);
  return true;
}

MarkStep strip_utf8_bom(const LineEndCounts& counts) {
  DocumentState& doc = document();
  ByteBuffer& content = *doc.content_buffer;
  set_status_text(0, ansi_text("正在检查文件是否存在BOM头信息..."));
  process_pending_events();
  const std::string_view bytes = content.view();
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return MarkStep::refused_utf16;
  if (bytes.starts_with("\xEF\xBB\xBF")) content.remove_front(3, process_pending_events);
  doc.line_count = exact_line_count(content.view(), counts.total());
  return MarkStep::passed;
}

}  // namespace tarnlow
