#include "loading/open_file.h"

#include <array>
#include <iterator>
#include <string>

#include "base/document_state.h"
#include "base/path_names.h"
#include "loading/load_sequence.h"
#include "table/seven_buttons.h"
#include "ui/window_operations.h"

namespace tarnlow {
namespace {

void check_radio_buttons(EncodingCode forced) {
  set_checked(Control::单选框_utf8, forced == EncodingCode::utf8);
  set_checked(Control::单选框_ansi, forced == EncodingCode::ansi);
}

// Everything an open may change before its load is refused or cancelled, so that
// such an open can be taken back whole and the previous document stays in use.
struct OpenSnapshot {
  std::string file_path;
  EncodingCode encoding_code;
  EncodingCode forced_encoding;
  std::int64_t line_count;
  std::int64_t page_cursor;
  std::string line_separator;
  std::string caption;
  std::string page_label;
  std::string encoding_label;
  // A refused file's head is shown before its mark refuses it.
  std::string preview;
  std::string status;
  std::array<bool, std::size(kSevenButtons)> buttons_enabled;
  bool page_box_enabled;

  static OpenSnapshot take() {
    const DocumentState& doc = document();
    OpenSnapshot snapshot{doc.file_path,
                          doc.encoding_code,
                          doc.forced_encoding,
                          doc.line_count,
                          doc.page_cursor,
                          doc.line_separator,
                          get_text(Control::主窗口),
                          get_text(Control::标签_总页数),
                          get_text(Control::标签_编码),
                          get_text(Control::编辑框_预览),
                          status_text(0),
                          {},
                          is_enabled(Control::编辑框_页码)};
    for (std::size_t i = 0; i < std::size(kSevenButtons); ++i)
      snapshot.buttons_enabled[i] = is_enabled(kSevenButtons[i]);
    return snapshot;
  }

  void restore() const {
    DocumentState& doc = document();
    doc.file_path = file_path;
    doc.encoding_code = encoding_code;
    doc.forced_encoding = forced_encoding;
    doc.line_count = line_count;
    doc.page_cursor = page_cursor;
    doc.line_separator = line_separator;
    set_caption(Control::主窗口, caption);
    set_caption(Control::标签_总页数, page_label);
    set_caption(Control::标签_编码, encoding_label);
    set_caption(Control::编辑框_预览, preview);
    set_status_text(0, status);
    check_radio_buttons(forced_encoding);
    for (std::size_t i = 0; i < std::size(kSevenButtons); ++i) set_enabled(kSevenButtons[i], buttons_enabled[i]);
    set_enabled(Control::编辑框_页码, page_box_enabled);
  }
};

bool taken_back(LoadOutcome outcome) {
  return outcome == LoadOutcome::cancelled || outcome == LoadOutcome::unreadable ||
         outcome == LoadOutcome::encoding_refused;
}

void force_rendering(EncodingCode forced) {
  DocumentState& doc = document();
  const OpenSnapshot before = OpenSnapshot::take();
  if (refuse_open_while_busy() || doc.file_path.empty()) {
    check_radio_buttons(before.forced_encoding);
    return;
  }
  doc.encoding_code = forced;
  if (taken_back(run_load_sequence())) {
    before.restore();
    return;
  }
  doc.forced_encoding = forced;
}

// Unchecks both radio buttons, resets the encoding, names the file in the caption
// and loads it.
LoadOutcome open_current_file() {
  DocumentState& doc = document();
  set_checked(Control::单选框_utf8, false);
  set_checked(Control::单选框_ansi, false);
  doc.forced_encoding = EncodingCode::undecided;
  doc.encoding_code = EncodingCode::undecided;
  set_caption(Control::主窗口,
              std::string("Tarnlow V2.3.1    当前文件：<") + shown_path(name_from_path(doc.file_path)) + ">");
  return run_load_sequence();
}

}  // namespace

bool refuse_open_while_busy() {
  const DocumentState& doc = document();
  if (doc.is_idle == 1 && !doc.load_sequence_running && doc.filter_active == 0 && !doc.export_running &&
      !doc.column_work.running) {
    return false;
  }
  show_message("当前文件尚未加载完毕，不能连续打开新文件！\r\n如要立即打开新文件，可以关闭本程序后再尝试。");
  return true;
}

namespace {

bool has_table_extension(std::string_view path) {
  const std::string extension = extension_of(path);
  return extension == ".csv" || extension == ".txt";
}

// The checks of every open, in the order the user hears of them: busy, then (for a
// dropped file, whose type the dialog's filter cannot vouch for) the file type,
// then the separator.
enum class TypeCheck { by_dialog_filter, by_extension };

bool open_is_refused(std::string_view path, TypeCheck type_check) {
  if (refuse_open_while_busy()) return true;
  if (type_check == TypeCheck::by_extension && !has_table_extension(path)) {
    show_message("文件类型错误，请选择以<csv>或<txt>为扩展名的文件");
    return true;
  }
  if (get_text(Control::编辑框_分隔符).empty()) {
    show_message("请先指定分隔符");
    return true;
  }
  return false;
}

}  // namespace

void open_with_dialog() {
  if (open_is_refused({}, TypeCheck::by_dialog_filter)) return;
  const std::string path = choose_open_file("CSV或类似格式的TXT文件|*.csv;*.txt", "d:\\");
  // A cancelled dialog keeps the current file, so a radio button still reloads it.
  if (path.empty()) return;
  open_file_at(path);
}

void open_named_file(std::string_view path) {
  if (!open_is_refused(path, TypeCheck::by_dialog_filter)) open_file_at(path);
}

void open_file_at(std::string_view path) {
  const OpenSnapshot before = OpenSnapshot::take();
  document().file_path = path;
  if (taken_back(open_current_file())) before.restore();
}

int open_dropped_file(std::string_view path) {
  if (!open_is_refused(path, TypeCheck::by_extension)) open_file_at(path);
  return 0;
}

void force_utf8_rendering() { force_rendering(EncodingCode::utf8); }
void force_ansi_rendering() { force_rendering(EncodingCode::ansi); }

}  // namespace tarnlow
