#include "loading/load_sequence.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "base/document_state.h"
#include "base/number_text.h"
#include "loading/encoding_detection.h"
#include "loading/line_ending_step.h"
#include "loading/line_endings.h"
#include "base/path_names.h"
#include "base/text_conversion.h"
#include "table/first_page.h"
#include "table/full_load.h"
#include "table/line_reader.h"
#include "table/seven_buttons.h"
#include "table/table_claim.h"
#include "ui/form.h"
#include "ui/window_operations.h"

namespace tarnlow {
namespace {

constexpr int kPreviewTab = 1;

// Marks the document busy for the foreground steps, whichever way they end.
class SequenceGuard {
 public:
  SequenceGuard() { document().load_sequence_running = true; }
  ~SequenceGuard() { document().load_sequence_running = false; }
  SequenceGuard(const SequenceGuard&) = delete;
  SequenceGuard& operator=(const SequenceGuard&) = delete;
};

void show_status(std::string_view utf8_text) {
  set_status_text(0, ansi_text(utf8_text));
  process_pending_events();
}

bool user_declines_large_file(const std::string& path) {
  struct stat info {};
  if (stat(native_path(path).c_str(), &info) != 0 || info.st_size <= LARGE_FILE_BYTES) return false;
  return show_message(ansi_text("将要打开的文件体积较大，加载全部数据耗时较长，并且程序有可能崩溃！\r\n"
                                "您确认将要打开该文件吗？"),
                      MessageButtons::ok_cancel) == MessageResult::cancel;
}

std::string_view read_failure_reason(FileReadStatus status) {
  switch (status) {
    case FileReadStatus::not_found: return "文件不存在";
    case FileReadStatus::permission_denied: return "没有读取该文件的权限";
    case FileReadStatus::not_a_regular_file: return "这不是一个普通文件（可能是文件夹或设备）";
    case FileReadStatus::out_of_memory: return "内存不足，无法容纳整个文件";
    case FileReadStatus::read_error:
    case FileReadStatus::ok: break;
  }
  return "读取文件时出错";
}

void report_unreadable(FileReadStatus status, const std::string& path) {
  show_message(ansi_text("文件读取失败：") + ansi_text(read_failure_reason(status)) + ansi_text("！\r\n") + path);
}

void report_encoding(EncodingCode code) {
  switch (code) {
    case EncodingCode::utf8: set_caption(Control::标签_编码, ansi_text("当前文档的编码被识别为<Utf-8>")); break;
    case EncodingCode::ansi: set_caption(Control::标签_编码, ansi_text("当前文档的编码被识别为<Ansi>")); break;
    case EncodingCode::utf16_le:
    case EncodingCode::utf16_be:
      show_message(ansi_text("抱歉，当前版本暂未支持此编码格式。\r\n您的文本可能无法正常显示。"));
      break;
    case EncodingCode::undecided: break;
  }
}

std::string preview_text(std::string_view content, EncodingCode code) {
  const std::string_view head = content.substr(0, static_cast<std::size_t>(PREVIEW_BYTES));
  return code == EncodingCode::ansi ? std::string(text_before_nul(head)) : utf8_to_ansi(head);
}

void show_preview(const std::string& text) {
  set_caption(Control::编辑框_预览, {});
  set_caption(Control::编辑框_预览, text);
}

void empty_table() {
  claim_table();
  list_clear_rows();
  for (int columns = list_column_count(); columns > 0; --columns) list_delete_column(0);
}

// The lines of a file that was read whole found no memory: nothing of it can be
// paged, filtered or exported, so the window goes back to no file at all.
void abandon_load_out_of_memory() {
  DocumentState& doc = document();
  report_unreadable(FileReadStatus::out_of_memory, doc.file_path);
  doc.all_lines = {};
  doc.content_buffer = std::make_shared<ByteBuffer>();
  forget_line_positions();
  doc.line_count = 0;
  doc.total_pages = 0;
  doc.file_path.clear();
  empty_table();
  combo_clear(Control::组合框_字段);
  set_caption(Control::主窗口, kInitialCaption);
  set_caption(Control::标签_总页数, {});
  set_caption(Control::编辑框_页码, {});
  set_status_text(0, {});
  set_seven_buttons(ButtonState::enabled);
  doc.is_idle = 1;
}

}  // namespace

LoadOutcome run_load_sequence() {
  SequenceGuard guard;
  DocumentState& doc = document();

  if (user_declines_large_file(doc.file_path)) return LoadOutcome::cancelled;

  set_caption(Control::标签_总页数, {});
  set_progress(ProgressField::position, 0);
  doc.page_cursor = 0;
  set_status_text(0, {});
  show_status("正在初始化系统环境...");

  // The previous buffer stays with the lines of the previous load, which the table
  // keeps showing until the new first page replaces it.
  // The line ends are counted as the file arrives, while its bytes are in the cache.
  auto content = std::make_shared<ByteBuffer>();
  LineEndCounter counter;
  const FileReadStatus status = content->load_file(native_path(doc.file_path), [&counter](std::string_view slice) {
    counter.feed(slice);
    process_pending_events();
  });
  if (status != FileReadStatus::ok) {
    report_unreadable(status, doc.file_path);
    return LoadOutcome::unreadable;
  }
  doc.content_buffer = content;
  forget_line_positions();
  const LineEndCounts counts = counter.finish();
  doc.line_count = counter.raw_line_count();

  show_status("正在检查文件编码格式...");
  if (doc.encoding_code == EncodingCode::undecided) {
    doc.encoding_code = detect_encoding(content->view().substr(0, ENCODING_SAMPLE));
  }
  report_encoding(doc.encoding_code);

  show_status("正在加载预览信息...");
  const std::string preview = preview_text(content->view(), doc.encoding_code);
  if (is_checked(Control::选择框_仅预览)) {
    set_current_tab(kPreviewTab);
    show_preview(preview);
    process_pending_events();
    const bool ends_with_line_end = content->view().ends_with('\n') || content->view().ends_with('\r');
    const std::int64_t exact_raw_lines = counts.total() + (ends_with_line_end ? 0 : 1);
    set_caption(Control::标签_总页数,
                ansi_text("本文档共 ") + grouped_decimal_text(exact_raw_lines) + ansi_text(" 行"));
    return LoadOutcome::preview_shown;
  }
  show_preview(preview);

  set_seven_buttons(ButtonState::disabled);
  if (!analyse_line_endings(counts)) {
    show_message(ansi_text("内存不足，无法完成换行符的转换！"));
    set_seven_buttons(ButtonState::enabled);
    return LoadOutcome::unreadable;
  }
  if (strip_utf8_bom(counts) == MarkStep::refused_utf16) {
    show_message(ansi_text("此文件编码暂不支持，可能无法正常显示文本内容"));
    return LoadOutcome::encoding_refused;
  }
  forget_line_positions();
  process_pending_events();

  empty_table();
  doc.shown_encoding = doc.encoding_code;
  show_status("正在填写首页信息...");
  build_columns();
  set_caption(Control::编辑框_页码, "1");
  process_pending_events();
  fill_first_page();
  process_pending_events();
  update_page_label();
  process_pending_events();
  fill_field_list();
  process_pending_events();

  // Busy before the page buttons come back, so that no page is ever read from the
  // previous file's lines while this one loads.
  doc.is_idle = 0;
  set_page_buttons(ButtonState::enabled);
  process_pending_events();
  show_status("正在全力加载数据！筛选及导出暂无法使用，请耐心等待加载完成...");
  if (doc.background_load.joinable()) doc.background_load.join();
  doc.background_load = start_thread([] { full_load(abandon_load_out_of_memory); });
  return LoadOutcome::background_started;
}

}  // namespace tarnlow
