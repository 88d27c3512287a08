/*
 * Opens a document file read-only and reads it by offset, and reads its records through a window
 * of whole records held in memory. DocumentFile::open checks that the path names a regular file
 * and settles its size, reading the file through when it reports zero. It hands back a shared,
 * const handle that owns the descriptor. RecordReader shares a DocumentRecords that pairs the file
 * with each record's byte range. It keeps one contiguous run of records in a buffer and refills it
 * whenever a record outside that run is asked for.
 */
#include "base/document_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>

namespace tarnlow {
namespace {

// Any error not listed here counts as a plain read error.
FileReadStatus status_of_errno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return FileReadStatus::not_found;
    case EACCES:
    case EPERM: return FileReadStatus::permission_denied;
    case ENOMEM: return FileReadStatus::out_of_memory;
    case EISDIR:
    case ENXIO:
    case ENODEV: return FileReadStatus::not_a_regular_file;
    default: return FileReadStatus::read_error;
  }
}

// Reads 64 KiB slices at growing offsets until a read returns nothing; an interrupted read retries
// the same offset, so the size counts each byte once.
FileReadStatus size_by_reading(int descriptor, std::uint64_t& size) {
  char slice[64 * 1024];
  size = 0;
  for (;;) {
    const ssize_t got = pread(descriptor, slice, sizeof slice, static_cast<off_t>(size));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return status_of_errno(errno);
    if (got == 0) return FileReadStatus::ok;
    size += static_cast<std::uint64_t>(got);
  }
}

}  // namespace

DocumentFile::Opened DocumentFile::open(const std::filesystem::path& path) {
  // O_NONBLOCK keeps open() from waiting for a writer when the path names a FIFO;
  // a regular file ignores it.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // Every failure answers a status with no file.
  if (descriptor < 0) return {status_of_errno(errno), nullptr};
  struct stat info {};
  const FileReadStatus status = fstat(descriptor, &info) != 0 ? status_of_errno(errno)
                                : !S_ISREG(info.st_mode)      ? FileReadStatus::not_a_regular_file
                                                              : FileReadStatus::ok;
  if (status != FileReadStatus::ok) {
    ::close(descriptor);
    return {status, nullptr};
  }
  auto size = static_cast<std::uint64_t>(info.st_size);
  if (size == 0) {
    // Files under /proc report a size of 0 yet hold text: their size is what
    // reading them gives. A file that is really empty costs one read.
    const FileReadStatus measured = size_by_reading(descriptor, size);
    if (measured != FileReadStatus::ok) {
      ::close(descriptor);
      return {measured, nullptr};
    }
  }
  // Read ahead generously: the scan reads the file from end to end.
  posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
  // The new object owns the descriptor and closes it when the last shared handle goes.
  return {FileReadStatus::ok, std::shared_ptr<const DocumentFile>(new DocumentFile(descriptor, size))};
}

DocumentFile::~DocumentFile() { ::close(descriptor_); }

// pread may return fewer bytes than asked for, so this loops. A zero-byte read before `length` is
// filled means the file is now shorter than the size it was opened with, which is reported as
// changed.
FileReadStatus DocumentFile::read(std::uint64_t offset, std::size_t length, char* out) const {
  while (length > 0) {
    const ssize_t got = pread(descriptor_, out, length, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return status_of_errno(errno);
    if (got == 0) return FileReadStatus::changed;
    out += got;
    offset += static_cast<std::uint64_t>(got);
    length -= static_cast<std::size_t>(got);
  }
  return FileReadStatus::ok;
}

// The copy gets its own descriptor, closed by its own destructor, and never claims more bytes than
// this file. A failed duplicate gives null.
std::shared_ptr<const DocumentFile> DocumentFile::prefix(std::uint64_t size) const {
  const int copy = fcntl(descriptor_, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return nullptr;
  return std::shared_ptr<const DocumentFile>(new DocumentFile(copy, std::min(size, size_)));
}

// Strips "\n" and then "\r", so "a\r\n" and "a\r" both give "a".
std::string_view without_line_end(std::string_view bytes) {
  if (bytes.ends_with('\n')) bytes.remove_suffix(1);
  if (bytes.ends_with('\r')) bytes.remove_suffix(1);
  return bytes;
}

RecordReader::RecordReader(std::shared_ptr<const DocumentRecords> records, std::size_t window)
    : records_(std::move(records)), window_(window) {}

// The window grows while the next record still ends within `window_` bytes of `begin`. With
// records ending 40, 90 and 130 bytes past `begin` and a window of 100, it holds the first two. On
// failure `last_` becomes -1 so no record counts as loaded, and the non-ok `status_` makes every
// later call of record() return empty.
bool RecordReader::load_window_from(RecordNumber first) {
  const DocumentRecords& records = *records_;
  // Whole records, as many as fit in the window, and at least the one asked for.
  RecordNumber last = first;
  const std::uint64_t begin = records.begin_of(first);
  while (last.value < records.count() && records.end_of(RecordNumber{last.value + 1}) - begin <= window_) ++last.value;
  const std::uint64_t end = records.end_of(last);
  try {
    bytes_.resize(static_cast<std::size_t>(end - begin));
    status_ = records.file->read(begin, bytes_.size(), bytes_.data());
  } catch (const std::bad_alloc&) {
    status_ = FileReadStatus::out_of_memory;
  }
  if (status_ != FileReadStatus::ok) {
    last_ = RecordNumber{-1};
    return false;
  }
  first_ = first;
  last_ = last;
  window_begin_ = begin;
  return true;
}

// Record numbers run from 1 to count(). A record outside the loaded run loads a new window
// starting at it. Its bytes are taken relative to `window_begin_` and returned without the line
// end; the view lasts only until the next load.
std::string_view RecordReader::record(RecordNumber record) {
  if (status_ != FileReadStatus::ok || record.value < 1 || record.value > records_->count()) return {};
  if ((record < first_ || record > last_) && !load_window_from(record)) return {};
  const std::uint64_t begin = records_->begin_of(record) - window_begin_;
  const std::uint64_t end = records_->end_of(record) - window_begin_;
  return without_line_end(std::string_view(bytes_).substr(begin, end - begin));
}

}  // namespace tarnlow
