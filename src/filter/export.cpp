#include "filter/export.h"

#include "base/document_state.h"
#include "filter/export_file.h"
#include "base/path_names.h"
#include "base/text_conversion.h"
#include "ui/window_operations.h"

namespace tarnlow {
namespace {

// Records are written a few megabytes at a time, converted to UTF-8 chunk by chunk
// for UTF-8 sources: every chunk ends with a whole record, so the conversion of the
// chunks is the conversion of the whole text.
constexpr std::size_t kChunkBytes = 4 << 20;

bool write_table(ReplacingFileWriter& file, bool utf8) {
  std::string chunk;
  RecordWriter record(chunk);
  std::vector<std::string_view> cells;
  auto flush = [&] {
    const bool written = file.write(utf8 ? ansi_to_utf8(chunk) : chunk);
    chunk.clear();
    return written;
  };
  for (int column = 0; column < list_column_count(); ++column) record.value(list_column_title(column));
  record.end_record();
  for (std::int64_t row = 0; row < list_row_count(); ++row) {
    list_get_row(row, cells);
    for (const std::string_view cell : cells) record.value(cell);
    record.end_record();
    if (chunk.size() >= kChunkBytes && !flush()) return false;
  }
  return flush();
}

void restore_caption() {
  process_pending_events();
  set_caption(Control::按钮_导出, "导出筛选结果");
  process_pending_events();
}

}  // namespace

void handle_export_click() {
  set_caption(Control::按钮_导出, "正在导出...");
  const std::filesystem::path folder = program_folder();
  ReplacingFileWriter file(folder);
  const bool written = write_table(file, document().shown_encoding == EncodingCode::utf8) &&
                       file.commit(folder / native_path(export_file_name(local_date_time())));
  if (written) {
    restore_caption();
    show_message("导出成功！请查看本程序所在文件夹下的<XXXexport.csv>");
  } else {
    show_message("导出文件写出失败！");
    restore_caption();
  }
}

}  // namespace tarnlow
