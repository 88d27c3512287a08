#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/numbering.h"
#include "base/record_format.h"
#include "base/record_index.h"

namespace tarnlow {

// Why a file's bytes could not be had; ok when every byte asked for arrived.
enum class FileReadStatus {
  ok,
  not_found,
  permission_denied,
  not_a_regular_file,
  read_error,
  out_of_memory,
  // Fewer bytes than the file held when it was opened: it was cut short or
  // replaced since.
  changed,
  // The reader was asked to stop before the end (the window is closing): nothing
  // failed, and nobody is told.
  stopped,
};

// An opened file, read with pread: its bytes stay in the page cache rather than in
// private memory, so opening costs no copy and a file larger than memory opens.
// Reads from several threads at once are safe.
class DocumentFile {
 public:
  struct Opened;
  static Opened open(const std::filesystem::path& path);

  DocumentFile(const DocumentFile&) = delete;
  DocumentFile& operator=(const DocumentFile&) = delete;
  ~DocumentFile();

  // The size when it was opened.
  std::uint64_t size() const { return size_; }
  // Reads `length` bytes at `offset` into `out`; `changed` when the file no longer
  // holds them.
  FileReadStatus read(std::uint64_t offset, std::size_t length, char* out) const;
  // The first `size` bytes of this file (all of it when it holds fewer) as a file
  // of its own whose size() ends there, read through a descriptor of its own;
  // nothing when none can be had. Like every reader of a file, its readers keep
  // within its size: the bytes past it are still there.
  std::shared_ptr<const DocumentFile> prefix(std::uint64_t size) const;

 private:
  DocumentFile(int descriptor, std::uint64_t size) : descriptor_(descriptor), size_(size) {}

  int descriptor_;
  std::uint64_t size_;
};

struct DocumentFile::Opened {
  FileReadStatus status;
  std::shared_ptr<const DocumentFile> file;  // set when the status is ok
};

// The records of a document: its file, where each record starts and the format
// they were found with. A record is the bytes from its start to the next record's
// start, without the line end (CR LF, LF or CR) that ends it: one line, or several
// where a quoted field holds line breaks. The content may begin after a
// byte-order mark.
struct DocumentRecords {
  std::shared_ptr<const DocumentFile> file;
  // Shared by documents that differ only in a format that finds the same records.
  std::shared_ptr<const RecordIndex> starts;
  RecordFormat format = {};
  // Whether the file holds a double quote: without one, every format finds the
  // same records, the lines.
  bool holds_quotes = false;
  // The line of the file (counted from 1) where a quote opened a field that never
  // closed, which was read as if that quote protected nothing. There is at most
  // one: every quote after it pairs up with the next (were one single, it would
  // have closed the field), so a field that a later quote opens closes at once.
  std::optional<std::int64_t> unclosed_quote_line = std::nullopt;

  std::int64_t count() const { return starts->size(); }
  // Where the bytes of a record and its line end lie: [begin, end).
  std::uint64_t begin_of(RecordNumber record) const { return (*starts)[record.value - 1]; }
  std::uint64_t end_of(RecordNumber record) const {
    return record.value < count() ? (*starts)[record.value] : file->size();
  }
};

// Reads the records of a document through a window of bytes of its own, so that
// records read one after the other cost one read per window. One reader per thread.
class RecordReader {
 public:
  static constexpr std::size_t kDefaultWindow = std::size_t{1} << 20;

  explicit RecordReader(std::shared_ptr<const DocumentRecords> records, std::size_t window = kDefaultWindow);

  // A record (1 to count()) without its line end; valid until the next call. Empty
  // once a read has failed.
  std::string_view record(RecordNumber record);
  // The first failure of any read; ok while every read succeeded.
  FileReadStatus status() const { return status_; }
  const DocumentRecords& records() const { return *records_; }

 private:
  bool load_window_from(RecordNumber first);

  std::shared_ptr<const DocumentRecords> records_;
  std::size_t window_;
  std::string bytes_;
  RecordNumber first_{0};
  RecordNumber last_{-1};
  std::uint64_t window_begin_ = 0;
  FileReadStatus status_ = FileReadStatus::ok;
};

// A record's bytes without the line end they close with.
std::string_view without_line_end(std::string_view bytes);

}  // namespace tarnlow
