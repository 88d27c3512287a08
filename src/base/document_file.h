#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/line_index.h"
#include "base/numbering.h"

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

 private:
  DocumentFile(int descriptor, std::uint64_t size) : descriptor_(descriptor), size_(size) {}

  int descriptor_;
  std::uint64_t size_;
};

struct DocumentFile::Opened {
  FileReadStatus status;
  std::shared_ptr<const DocumentFile> file;  // set when the status is ok
};

// The lines of a document: its file and where each line starts. A line is the
// bytes from its start to the next line's start, without the line end (CR LF, LF
// or CR) that ends it; the content may begin after a byte-order mark.
struct DocumentLines {
  std::shared_ptr<const DocumentFile> file;
  LineIndex starts;

  std::int64_t count() const { return starts.size(); }
  // Where the bytes of a line and its line end lie: [begin, end).
  std::uint64_t begin_of(LineNumber line) const { return starts[line.value - 1]; }
  std::uint64_t end_of(LineNumber line) const { return line.value < count() ? starts[line.value] : file->size(); }
};

// Reads the lines of a document through a window of bytes of its own, so that
// lines read one after the other cost one read per window. One reader per thread.
class LineReader {
 public:
  static constexpr std::size_t kDefaultWindow = std::size_t{1} << 20;

  explicit LineReader(std::shared_ptr<const DocumentLines> lines, std::size_t window = kDefaultWindow);

  // A line (1 to count()) without its line end; valid until the next call. Empty
  // once a read has failed.
  std::string_view line(LineNumber line);
  // The first failure of any read; ok while every read succeeded.
  FileReadStatus status() const { return status_; }
  const DocumentLines& lines() const { return *lines_; }

 private:
  bool load_window_from(LineNumber first);

  std::shared_ptr<const DocumentLines> lines_;
  std::size_t window_;
  std::string bytes_;
  LineNumber first_{0};
  LineNumber last_{-1};
  std::uint64_t window_begin_ = 0;
  FileReadStatus status_ = FileReadStatus::ok;
};

// A line's bytes without the line end they close with.
std::string_view without_line_end(std::string_view bytes);

}  // namespace tarnlow
