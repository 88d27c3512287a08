#include "filter/export.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/document_state.h"
#include "base/path_names.h"
#include "filter/export_file.h"
#include "filter/export_folder.h"
#include "table/document_failure.h"
#include "table/document_rows.h"
#include "table/seven_buttons.h"
#include "ui/window_operations.h"

namespace tarnlow {
namespace {

// Records are written a few megabytes at a time.
constexpr std::size_t kChunkBytes = 4 << 20;
constexpr int kProgressPeriodMs = 1000;

// unreadable: the document's file no longer holds the rows (the user hears of it
// from the reader that found out).
enum class ExportOutcome { written, failed, unreadable, stopped };

// What one export writes, taken on the window thread before the writing starts
// on a thread of its own.
struct ExportJob {
  ExportFolder folder;
  std::string name;
  std::vector<std::string> titles;
  // Let go of as soon as the rows are written: the table may change again then,
  // and may even be gone before the job's last holder lets go of it.
  std::optional<TableStore::Reader> rows;
  std::int64_t row_count;
  std::atomic<std::int64_t> rows_written{0};
  ExportOutcome outcome = ExportOutcome::failed;
  // The document the rows come from, and why a row of it could not be read.
  const DocumentRecords* document_lines = document().all_lines.get();
  FileReadStatus read_status = FileReadStatus::ok;

  ExportJob(ExportFolder folder_, std::string name_, std::vector<std::string> titles_)
      : folder(std::move(folder_)), name(std::move(name_)), titles(std::move(titles_)), row_count(list_row_count()) {
    rows.emplace(table_store());
  }
};

// The title record: "[ID]" and the header line's fields as the file holds them, so
// that the export keeps every byte; the table's own titles when no document is on
// view (an export before any file holds a single empty record).
std::vector<std::string> title_record(FileReadStatus& status) {
  const DocumentState& doc = document();
  std::vector<std::string> titles;
  if (doc.all_lines == nullptr) {
    for (int column = 0; column < list_column_count(); ++column) titles.push_back(list_column_title(column));
    return titles;
  }
  const FieldList header =
      header_fields(doc.all_lines, doc.shown_encoding, doc.header_line, FieldForm::file_bytes, status);
  titles.emplace_back(list_column_title(0));
  for (const std::string_view field : header.views()) titles.emplace_back(field);
  titles.resize(static_cast<std::size_t>(list_column_count()));
  return titles;
}

ExportOutcome write_export(ExportJob& job, const std::atomic<bool>& stop) {
  if (job.folder.place == ExportPlace::documents_folder) {
    // A folder that cannot be made shows when the file cannot be created in it.
    std::error_code ignored;
    std::filesystem::create_directories(job.folder.path, ignored);
  }
  ReplacingFileWriter file(job.folder.path);
  std::string chunk;
  RecordWriter record(chunk);
  for (const std::string& title : job.titles) record.value(title);
  record.end_record();
  std::vector<std::string_view> cells;
  for (std::int64_t row = 0; row < job.row_count; ++row) {
    // Stopped, the writer takes its temporary file away with it.
    if (stop) return ExportOutcome::stopped;
    job.rows->row_cells(row, cells, TableStore::CellForm::file_bytes);
    job.read_status = job.rows->read_status();
    if (job.read_status != FileReadStatus::ok) return ExportOutcome::unreadable;
    for (const std::string_view cell : cells) record.value(cell);
    record.end_record();
    job.rows_written.store(row + 1, std::memory_order_relaxed);
    if (chunk.size() >= kChunkBytes) {
      if (!file.write(chunk)) return ExportOutcome::failed;
      chunk.clear();
    }
  }
  if (!file.write(chunk) || !file.commit(job.folder.path / native_path(job.name))) return ExportOutcome::failed;
  return ExportOutcome::written;
}

void restore_caption() {
  process_pending_events();
  set_caption(Control::按钮_导出, "导出筛选结果");
  process_pending_events();
}

void show_progress(const ExportJob& job) {
  const std::int64_t rows = std::max<std::int64_t>(job.row_count, 1);
  set_progress(ProgressField::position, static_cast<int>(job.rows_written.load() * 100 / rows));
}

// Moves the progress bar once a second while the job runs.
void keep_showing_progress(const std::shared_ptr<ExportJob>& job) {
  call_later(kProgressPeriodMs, [job] {
    if (!document().export_running) return;
    show_progress(*job);
    keep_showing_progress(job);
  });
}

std::string success_message(const ExportJob& job) {
  const std::string file = "<" + shown_path(job.name) + ">";
  if (job.folder.place == ExportPlace::program_folder) return "导出成功！请查看本程序所在文件夹下的" + file;
  return "导出成功！请查看文件夹<" + shown_path(job.folder.path.native()) + ">下的" + file;
}

void finish_export(const std::shared_ptr<ExportJob>& job) {
  DocumentState& doc = document();
  doc.export_writer.join();
  doc.export_running = false;
  set_progress(ProgressField::position, 0);
  set_seven_buttons(ButtonState::enabled);
  switch (job->outcome) {
    case ExportOutcome::written:
      restore_caption();
      show_message(success_message(*job));
      break;
    case ExportOutcome::failed:
      show_message("导出文件写出失败！");
      restore_caption();
      break;
    case ExportOutcome::unreadable:
      restore_caption();
      abandon_document(job->document_lines, job->read_status);
      break;
    case ExportOutcome::stopped: break;
  }
}

}  // namespace

void handle_export_click() {
  DocumentState& doc = document();
  if (doc.export_running) return;
  set_caption(Control::按钮_导出, "正在导出...");
  FileReadStatus header_status = FileReadStatus::ok;
  std::vector<std::string> titles = title_record(header_status);
  if (header_status != FileReadStatus::ok) {
    restore_caption();
    abandon_document(doc.all_lines.get(), header_status);
    return;
  }
  set_seven_buttons(ButtonState::disabled);
  doc.export_running = true;
  doc.stop_export = false;
  const auto environment = [](const char* name) -> const char* { return std::getenv(name); };
  auto job = std::make_shared<ExportJob>(export_folder(program_folder(), environment),
                                         export_file_name(local_date_time()), std::move(titles));
  keep_showing_progress(job);
  doc.export_writer = start_thread([job, &stop = doc.stop_export] {
    job->outcome = write_export(*job, stop);
    job->rows.reset();
    // Stopped, the window is closing: nothing is left to report to.
    if (job->outcome != ExportOutcome::stopped) post_to_window_thread([job] { finish_export(job); });
  });
}

void stop_export() {
  DocumentState& doc = document();
  doc.stop_export = true;
  doc.export_writer.join();
  doc.export_running = false;
}

}  // namespace tarnlow
