#include "table/document_failure.h"

#include <string>

#include "base/document_state.h"
#include "base/path_names.h"
#include "table/page_box.h"
#include "table/seven_buttons.h"
#include "table/table_claim.h"
#include "ui/form.h"
#include "ui/window_operations.h"

namespace tarnlow {
namespace {

std::string_view read_failure_reason(FileReadStatus status) {
  switch (status) {
    case FileReadStatus::not_found: return "文件不存在";
    case FileReadStatus::permission_denied: return "没有读取该文件的权限";
    case FileReadStatus::not_a_regular_file: return "这不是一个普通文件（可能是文件夹或设备）";
    case FileReadStatus::out_of_memory: return "内存不足，无法容纳整个文件";
    case FileReadStatus::changed: return "文件在打开后被改动或截短";
    case FileReadStatus::read_error:
    case FileReadStatus::stopped:
    case FileReadStatus::ok: break;
  }
  return "读取文件时出错";
}

void forget_document() {
  DocumentState& doc = document();
  // A read of the rest of the file behind a head start has nothing left to read
  // for: the next open need not wait for it.
  doc.background_load.ask_to_stop();
  doc.all_lines = nullptr;
  doc.loading_records = nullptr;
  doc.line_count = 0;
  doc.total_pages = 0;
  doc.file_path.clear();
  empty_table();
  combo_clear(Control::组合框_字段);
  set_caption(Control::主窗口, kInitialCaption);
  set_caption(Control::标签_总页数, {});
  show_in_page_box({});
  set_caption(Control::编辑框_标题行, {});
  set_status_text(0, {});
  set_seven_buttons(ButtonState::enabled);
  doc.is_idle = 1;
}

}  // namespace

void report_unreadable(FileReadStatus status, std::string_view path) {
  show_message(std::string("文件读取失败：") + std::string(read_failure_reason(status)) + "！\r\n" + shown_path(path));
}

void abandon_document(const DocumentRecords* lines, FileReadStatus status) {
  post_to_window_thread([lines, status] {
    const DocumentState& doc = document();
    // Only while the failed document is still the one on view, and only once.
    if (lines == nullptr || (lines != doc.all_lines.get() && lines != doc.loading_records.get())) return;
    const std::string path = doc.file_path;
    forget_document();
    report_unreadable(status, path);
  });
}

}  // namespace tarnlow
