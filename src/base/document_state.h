#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "base/byte_buffer.h"
#include "base/encoding_code.h"
#include "base/field_list.h"
#include "base/line_table.h"

namespace tarnlow {

struct LineCursor {
  std::int64_t line = 1;
  std::size_t offset = 0;
};

// The one program-wide record of the open document. Every procedure reaches it
// through document(); none takes it as an argument.
//
// NOTE: Two threads use it. While is_idle is 0 the background load reads
// content_buffer, line_separator and line_count, and nothing else may change them;
// it hands the lines it made back to the window thread, which alone writes
// all_lines and then sets is_idle to 1.
struct DocumentState {
  DocumentState();
  ~DocumentState();

  std::atomic<int> is_idle{0};
  std::string file_path;  // code-page-936 text
  EncodingCode encoding_code = EncodingCode::undecided;
  std::int64_t page_cursor = 0;
  // Replaced by a fresh buffer at every load, so that the lines of the previous
  // load (which share its old buffer) stay valid until they are replaced too.
  std::shared_ptr<ByteBuffer> content_buffer;
  std::atomic<std::int64_t> line_count{0};
  std::string line_separator;
  // Where the last line read from the content began, so that the next page's
  // lines continue from it rather than from the first line.
  LineCursor line_cursor;
  std::string current_line;
  FieldList current_fields;
  std::int64_t total_pages = 0;
  LineTable all_lines;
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
  // The encoding whose radio button the program last left checked (undecided:
  // neither), so that a reload that is taken back can put the buttons back too.
  EncodingCode forced_encoding = EncodingCode::undecided;
  // From the first step of a load sequence until it has started the background
  // load or stopped; no second load may begin meanwhile.
  bool load_sequence_running = false;
  // Owned here so that closing the window can stop and join it before the
  // document it reads is released.
  std::thread background_load;
  std::atomic<bool> stop_background_load{false};
};

DocumentState& document();

// Creates the one record (start-up) and releases it (process end).
void create_document_state();
void release_document_state();

}  // namespace tarnlow
