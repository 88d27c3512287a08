#include "filter/export.h"

#include "app/document_state.h"
#include "filter/export_file.h"
#include "loading/path_names.h"
#include "loading/text_conversion.h"
#include "ui/window_operations.h"

namespace tarnlow {
namespace {

std::string table_as_records() {
  std::string content;
  RecordWriter record(content);
  for (int column = 0; column < list_column_count(); ++column) record.value(list_column_title(column));
  record.end_record();
  for (std::int64_t row = 0; row < list_row_count(); ++row) {
    for (int column = 0; column < list_column_count(); ++column) record.value(list_get_cell(row, column));
    record.end_record();
  }
  return content;
}

void restore_caption() {
  process_pending_events();
  set_caption(Control::按钮_导出, ansi_text("导出筛选结果"));
  process_pending_events();
}

}  // namespace

void handle_export_click() {
  set_caption(Control::按钮_导出, ansi_text("正在导出..."));
  const std::string content = table_as_records();
  const std::string data = document().encoding_code == EncodingCode::utf8 ? ansi_to_utf8(content) : content;
  const std::filesystem::path path = program_folder() / native_path(export_file_name(local_date_time()));
  if (write_file_replacing(path, data)) {
    restore_caption();
    show_message(ansi_text("导出成功！请查看本程序所在文件夹下的<XXXexport.csv>"));
  } else {
    show_message(ansi_text("导出文件写出失败！"));
    restore_caption();
  }
}

}  // namespace tarnlow
