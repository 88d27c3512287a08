#include "loading/load_sequence.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>

#include "base/decimal_text.h"
#include "base/document_state.h"
#include "base/field_splitter.h"
#include "base/path_names.h"
#include "base/record_format.h"
#include "base/text_conversion.h"
#include "loading/encoding_detection.h"
#include "loading/file_scan.h"
#include "loading/head_start.h"
#include "loading/line_ending_step.h"
#include "loading/pages_so_far.h"
#include "table/document_failure.h"
#include "table/first_page.h"
#include "table/header_line.h"
#include "table/line_handover.h"
#include "table/page_box.h"
#include "table/page_navigation.h"
#include "table/seven_buttons.h"
#include "table/table_claim.h"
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

void show_status(std::string_view text) {
  set_status_text(0, text);
  process_pending_events();
}

bool user_declines_large_file(const std::string& path) {
  struct stat info {};
  if (stat(native_path(path).c_str(), &info) != 0 || info.st_size <= LARGE_FILE_BYTES) return false;
  return show_message(
             "将要打开的文件体积较大，加载全部数据耗时较长，并且程序有可能崩溃！\r\n"
             "您确认将要打开该文件吗？",
             MessageButtons::ok_cancel) == MessageResult::cancel;
}

void report_encoding(EncodingCode code) {
  switch (code) {
    case EncodingCode::utf8: set_caption(Control::标签_编码, "当前文档的编码被识别为<Utf-8>"); break;
    case EncodingCode::ansi: set_caption(Control::标签_编码, "当前文档的编码被识别为<Ansi>"); break;
    case EncodingCode::utf16_le:
    case EncodingCode::utf16_be:
      show_message("抱歉，当前版本暂未支持此编码格式。\r\n您的文本可能无法正常显示。");
      break;
    case EncodingCode::undecided: break;
  }
}

// The head of the file as display text, up to its first NUL byte.
std::string preview_text(std::string_view head, EncodingCode code) {
  return code == EncodingCode::ansi ? ansi_to_utf8(head) : utf8_repaired(head);
}

void show_preview(const std::string& text) {
  set_caption(Control::编辑框_预览, {});
  set_caption(Control::编辑框_预览, text);
}

// The separator a document is read with, in the separator box.
void show_separator(const RecordFormat& format, EncodingCode encoding) {
  std::string separator;
  append_display_text(format.separator, encoding, separator);
  set_caption(Control::编辑框_分隔符, separator_box_text(separator));
}

// A preview-only open after a full load: the table, the field list and the loaded
// records belonged to the previous file, so none of them may stay to act on it.
void forget_loaded_document() {
  DocumentState& doc = document();
  if (doc.all_lines == nullptr && doc.loading_records == nullptr) return;
  empty_table();
  combo_clear(Control::组合框_字段);
  set_caption(Control::编辑框_标题行, {});
  doc.all_lines = nullptr;
  doc.loading_records = nullptr;
  set_seven_buttons(ButtonState::disabled);
}

// An export started from the previous document, by a click while this file was
// read, reads the table on its own thread: the table may change only once the
// export has been written and reported, which happens on the window thread.
void let_running_export_finish() {
  dispatch_until([] { return !document().export_running; });
}

// The header line the rule finds in the document being loaded. A read that fails
// abandons the document, which stops the table being built at its next dispatch.
RecordNumber header_line_found() {
  const DocumentState& doc = document();
  FileReadStatus status = FileReadStatus::ok;
  const RecordNumber header = find_header_line(doc.loading_records, doc.shown_encoding, status);
  if (status != FileReadStatus::ok) abandon_document(doc.loading_records.get(), status);
  return header;
}

// The table part of a load, from the header line on: every record above it is
// left to the raw preview. Answers false when the document was abandoned meanwhile (a
// read found its file cut short), which takes the table over: nothing more may be
// built from lines that are gone.
bool show_table_from(RecordNumber header) {
  DocumentState& doc = document();
  doc.header_line = header;
  set_caption(Control::编辑框_标题行, decimal_text(header.value));
  empty_table();
  const std::uint64_t claim = claim_table();
  build_columns();
  show_in_page_box("1");
  if (!dispatch_and_keep_table(claim) || !fill_first_page(claim) || !dispatch_and_keep_table(claim)) return false;
  update_page_label();
  if (!dispatch_and_keep_table(claim)) return false;
  fill_field_list();
  return dispatch_and_keep_table(claim);
}

// NOTE: The head start. A file larger than head_start_bytes (a few MiB) does not
// keep its first page waiting for the whole file: its encoding, line end,
// separator, quotes and header line are decided from its head, cut after a line
// end, and the preview, the columns, the first page, the totals and the field list
// are drawn from the head's records, which the page buttons page through while the
// background thread reads the whole file exactly as a load without a head start
// reads it. The whole file's decisions are the final ones. Where they differ from
// the head's, take_over_whole_file draws the table again from them, on the page
// the user was on, and the status bar says what changed; so every count, page and
// value ends as a load without a head start leaves it.

// Draws what the head's decisions drew again from the whole file's, on the page
// the user was on (the last one, when there are fewer now). Answers false when the
// document was abandoned meanwhile.
bool draw_again(const FileScan& whole, const LoadDecisions& decisions, EncodingCode head_encoding) {
  DocumentState& doc = document();
  const std::optional<std::int64_t> page = typed_whole_number(doc.page_box_text);
  if (decisions.encoding != head_encoding) {
    report_encoding(decisions.encoding);
    show_preview(preview_text(whole.head, decisions.encoding));
  }
  show_separator(decisions.records->format, decisions.encoding);
  set_seven_buttons(ButtonState::disabled);
  if (!show_table_from(decisions.header)) return false;
  if (page && *page > 1)
    show_page(PageNumber{std::clamp<std::int64_t>(*page, 1, std::max<std::int64_t>(doc.total_pages, 1))});
  return true;
}

// The window thread's part once the whole file has been read after a head start:
// the whole file's decisions replace the head's, and the load finishes.
void take_over_whole_file(const FileScan& whole, const PagesSoFar& pages) {
  DocumentState& doc = document();
  const std::shared_ptr<const DocumentRecords> head_records = pages.shown();
  // A document abandoned meanwhile (its file could not be read) is not taken over.
  if (doc.loading_records != head_records) return;
  if (whole.status != FileReadStatus::ok) {
    abandon_document(head_records.get(), whole.status);
    return;
  }
  SequenceGuard guard;
  const LoadDecisions head{doc.shown_encoding, doc.line_separator, head_records, doc.header_line};
  // The line-end majority is judged by the raw line count, as the load does.
  doc.line_count = whole.line_ends.raw_line_count();
  doc.line_separator = separator_of(choose_line_end(whole.line_ends.counts(), doc.line_count));
  doc.line_count = whole.records->count();
  doc.encoding_code = whole.encoding;
  doc.shown_encoding = whole.encoding;
  doc.loading_records = whole.records;
  const LoadDecisions final_decisions{whole.encoding, doc.line_separator, whole.records, header_line_found()};
  if (table_differs(head, final_decisions)) {
    if (!draw_again(whole, final_decisions, head.encoding)) return;
  } else {
    // The last page of the records shown so far may lack rows the whole file has.
    const std::optional<std::int64_t> page = typed_whole_number(doc.page_box_text);
    const bool on_last_page = page && *page == doc.total_pages;
    update_page_label();
    if (on_last_page) show_page(PageNumber{*page});
  }
  finish_loading(whole.records, corrections_of(head, final_decisions));
}

// Body of the background thread after a head start: reads the whole file and
// hands what it found to the window thread, with the pages read so far on the way.
// Closing the window stops it, and then nothing is handed over.
void read_whole_file_behind_head(std::shared_ptr<const DocumentFile> file, EncodingCode requested,
                                 const std::atomic<bool>* stop_requested, std::shared_ptr<PagesSoFar> pages,
                                 std::int64_t grow_every_ms) {
  const ScanRequest request{
      .encoding = requested, .stop_requested = stop_requested, .records_so_far = pages->hand_over_every(grow_every_ms)};
  auto whole = std::make_shared<const FileScan>(scan_file(std::move(file), request, {}));
  if (whole->status == FileReadStatus::stopped) return;
  post_to_window_thread([whole, pages] { take_over_whole_file(*whole, *pages); });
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

  // The file is read once, in slices that are gone as soon as they have been looked
  // at: its line ends are counted, its UTF-8 judged, its separator chosen and its
  // records found meanwhile.
  doc.load_started_ms = uptime_ms();
  const DocumentFile::Opened opened = DocumentFile::open(native_path(doc.file_path));
  if (opened.status != FileReadStatus::ok) {
    report_unreadable(opened.status, doc.file_path);
    return LoadOutcome::unreadable;
  }
  const EncodingCode requested = doc.encoding_code;
  const bool preview_only = is_checked(Control::选择框_仅预览);
  FileReadStatus head_status = FileReadStatus::ok;
  const std::shared_ptr<const DocumentFile> head =
      preview_only ? nullptr : head_of(*opened.file, doc.head_start_bytes, head_status);
  if (head_status != FileReadStatus::ok) {
    report_unreadable(head_status, doc.file_path);
    return LoadOutcome::unreadable;
  }
  FileScan scan = scan_file(head ? head : opened.file, ScanRequest{.encoding = requested}, process_pending_events);
  if (scan.status != FileReadStatus::ok) {
    report_unreadable(scan.status, doc.file_path);
    return LoadOutcome::unreadable;
  }
  doc.line_count = scan.line_ends.raw_line_count();

  show_status("正在检查文件编码格式...");
  doc.encoding_code = scan.encoding;
  report_encoding(doc.encoding_code);

  show_status("正在加载预览信息...");
  const std::string preview = preview_text(scan.head, doc.encoding_code);
  let_running_export_finish();
  if (preview_only) {
    forget_loaded_document();
    set_current_tab(kPreviewTab);
    show_preview(preview);
    process_pending_events();
    show_separator(scan.records->format, doc.encoding_code);
    set_caption(Control::标签_总页数, "本文档共 " + grouped_decimal_text(scan.records->count()) + " 行");
    return LoadOutcome::preview_shown;
  }
  show_preview(preview);

  set_seven_buttons(ButtonState::disabled);
  analyse_line_endings(scan.line_ends.counts());
  if (check_byte_order_mark(scan.head, *scan.records) == MarkStep::refused_utf16) {
    show_message("此文件编码暂不支持，可能无法正常显示文本内容");
    return LoadOutcome::encoding_refused;
  }
  process_pending_events();

  doc.shown_encoding = doc.encoding_code;
  show_separator(scan.records->format, doc.shown_encoding);
  doc.loading_records = std::move(scan.records);
  show_status("正在填写首页信息...");
  if (!show_table_from(header_line_found())) return LoadOutcome::abandoned;

  // NOTE: is_idle goes to 0 before the page buttons come back. Until the background
  // load hands this file over, all_lines still holds the previous file's records,
  // and a page click in the very next dispatch must read this file's records instead.
  doc.is_idle = 0;
  set_page_buttons(ButtonState::enabled);
  process_pending_events();
  show_status("正在全力加载数据！筛选及导出暂无法使用，请耐心等待加载完成...");
  if (head) {
    doc.background_load.start([&] {
      return start_thread([file = opened.file, requested, stop_requested = &doc.background_load.stop_requested(),
                           pages = std::make_shared<PagesSoFar>(doc.loading_records, opened.file),
                           grow_every_ms = doc.pages_grow_every_ms] {
        read_whole_file_behind_head(file, requested, stop_requested, pages, grow_every_ms);
      });
    });
  } else {
    doc.background_load.start([] { return start_thread(hand_over_loaded_lines); });
  }
  return LoadOutcome::background_started;
}

void rebuild_with_format(const RecordFormat& format) {
  SequenceGuard guard;
  DocumentState& doc = document();
  set_seven_buttons(ButtonState::disabled);
  const std::shared_ptr<const DocumentRecords> records = doc.loading_records;
  std::shared_ptr<const DocumentRecords> reread;
  if (!records->holds_quotes || finds_same_records(records->format, format)) {
    auto alike = std::make_shared<DocumentRecords>(*records);
    alike->format = format;
    reread = std::move(alike);
  } else {
    show_status("正在按新的分隔符重新划分记录，请稍候...");
    FileScan scan =
        scan_file(records->file, ScanRequest{.encoding = doc.shown_encoding, .format = format}, process_pending_events);
    if (scan.status != FileReadStatus::ok) {
      abandon_document(records.get(), scan.status);
      return;
    }
    set_status_text(0, unclosed_quote_note(scan.records->unclosed_quote_line));
    reread = std::move(scan.records);
  }
  doc.loading_records = reread;
  doc.all_lines = reread;
  doc.line_count = reread->count();
  if (show_table_from(header_line_found())) set_seven_buttons(ButtonState::enabled);
}

void rebuild_from_header_line(RecordNumber header) {
  SequenceGuard guard;
  // The first page dispatches events while it fills the table: no page, filter or
  // export may take the table meanwhile.
  set_seven_buttons(ButtonState::disabled);
  show_table_from(header);
  set_seven_buttons(ButtonState::enabled);
}

}  // namespace tarnlow
