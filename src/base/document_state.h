#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/column_sort.h"
#include "base/document_file.h"
#include "base/encoding_code.h"
#include "base/owned_thread.h"
#include "base/stoppable_thread.h"

namespace tarnlow {

// The one program-wide record of the open document. Every procedure reaches it
// through document(); none takes it as an argument.
//
// NOTE: Two threads use it. While is_idle is 0 the background load runs, and
// nothing but it may change loading_records, line_separator or line_count; it hands
// the document back to the window thread, which alone writes all_lines and then
// sets is_idle to 1.
struct DocumentState {
  std::atomic<int> is_idle{0};
  // The system's bytes, whatever they are; shown decoded as UTF-8.
  std::string file_path;
  EncodingCode encoding_code = EncodingCode::undecided;
  std::int64_t page_cursor = 0;
  // The number of records (the state dump and the program's design call it
  // line_count; a record is one line, or several where quotes hold line breaks).
  // Before the records are found it holds the raw line count the line-end
  // majority is judged by.
  std::atomic<std::int64_t> line_count{0};
  // The file's majority line end.
  std::string line_separator;
  std::int64_t total_pages = 0;
  // The page box's text as the program last wrote it: the number of the page on
  // view, or nothing (no file yet, or a filter's result on view). The user may type
  // over the box; the page operations go by this.
  std::string page_box_text;
  // The document being loaded, from the moment its file has been read: the first
  // page and the pages of the loading state show its records.
  std::shared_ptr<const DocumentRecords> loading_records;
  // The loaded document's records, once the background load has handed them over
  // (the name is the program design's, which the state dump keeps).
  std::shared_ptr<const DocumentRecords> all_lines;
  int filter_active = 0;
  double filter_progress = 0.0;

  // Counts the operations that replaced the table's rows. One that dispatches events
  // while it fills the table stops as soon as another has taken the table over, so
  // the table always holds exactly one page or one result.
  std::uint64_t table_generation = 0;
  // The encoding of the document the table shows and all_lines holds. From the
  // moment a file is opened, encoding_code describes the new file, while the
  // previous document stays on view (and can be paged, filtered and exported)
  // until the new table replaces it.
  EncodingCode shown_encoding = EncodingCode::undecided;
  // The header line of the document the table shows, which the load finds and the
  // header-line box changes: a record number, as the box shows it. Its data rows
  // are the records after it. Like shown_encoding it describes the table's
  // document, not the file being opened.
  RecordNumber header_line = kFirstRecord;
  // The encoding whose radio button the program last left checked (undecided:
  // neither), so that a reload that is taken back can put the buttons back too.
  EncodingCode forced_encoding = EncodingCode::undecided;
  // From the first step of a load sequence until it has started the background
  // load or stopped; no second load may begin meanwhile.
  bool load_sequence_running = false;
  // When the load now running began to read its file: the background load reports
  // the time of the whole read, which cut the file into its lines.
  std::int64_t load_started_ms = 0;
  // A file larger than this shows its first page from its head (the first this
  // many bytes, up to a line end) while the whole file is read behind it; 0 reads
  // every file whole first. Tests lower it so that small files take that way.
  std::uint64_t head_start_bytes = std::uint64_t{4} << 20;
  // How often the pages shown behind a head start grow by the records read since,
  // as often as a progress bar moves. Tests let them grow after every slice.
  std::int64_t pages_grow_every_ms = 1000;
  std::atomic<bool> stop_export{false};
  bool export_running = false;
  // The order of the rows on view, as the table's header shows it; nothing while
  // they are in file order (a filter's result: the order it found them in).
  std::optional<ColumnSort> sort;
  // Every data row of all_lines in the order of a sort, while the pages of the
  // whole document are to be shown in it: the pages read their rows through it.
  std::shared_ptr<const SortedRows> sorted_rows;
  // A sort or a column's statistics, worked out off the window thread; one at a
  // time. Closing the window stops it.
  struct ColumnWork {
    StoppableThread thread;
    // Counts the works started: one that ends reports only while it is the latest.
    std::uint64_t generation = 0;
    bool running = false;
    // The order the running work makes, when it is a sort.
    std::optional<ColumnSort> sort_being_made;
  } column_work;

  // The totals of the selected cells that status-bar part 0 shows, and the text
  // they took the place of, which comes back when the totals go.
  std::string selection_totals_shown;
  std::string status_under_selection_totals;

  // The threads that work on the document, last of all so that they are joined
  // before anything else of the record goes. The background load reads the rest
  // of a large file after a head start; closing the window stops it.
  StoppableThread background_load;
  // The export being written, off the window thread; closing the window stops it.
  OwnedThread export_writer;
};

DocumentState& document();

// Creates the one record (start-up) and releases it (process end).
// NOTE: The threads of the record must have ended before the release, while the
// window can still take what they post: closing the window stops the export and
// joins both (on_main_window_closing).
void create_document_state();
void release_document_state();

}  // namespace tarnlow
