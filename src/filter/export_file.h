#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "ui/window_operations.h"

namespace tarnlow {

// The export file's name for a moment: "2024年3月5日14时7分9秒 export.csv", the time
// part shortened when it ends in zeros, as code-page-936 text.
std::string export_file_name(const LocalDateTime& moment);

// Appends one record as RFC 4180 has it: the values joined by commas, a value that
// holds a comma, a double quote, CR or LF put between double quotes with its own
// quotes doubled, then CR LF. Every byte of the values stays as it is, so a value
// of any encoding whose comma, quote, CR and LF are single bytes that never stand
// inside a character (UTF-8, code page 936) reads back as it was.
class RecordWriter {
 public:
  explicit RecordWriter(std::string& out) : out_(out) {}
  void value(std::string_view text);
  void end_record();

 private:
  std::string& out_;
  bool first_ = true;
};

// Writes a file under a fresh temporary name in its folder and renames it to its
// real name only once every byte is written: a failed write leaves any earlier
// file of that name as it was, and leaves no partial file behind.
class ReplacingFileWriter {
 public:
  explicit ReplacingFileWriter(const std::filesystem::path& folder);
  ReplacingFileWriter(const ReplacingFileWriter&) = delete;
  ReplacingFileWriter& operator=(const ReplacingFileWriter&) = delete;
  // Removes the temporary file unless it was committed.
  ~ReplacingFileWriter();

  // False once any write has failed; later writes then do nothing.
  bool write(std::string_view bytes);
  // Closes the file and gives it its name; false when anything failed.
  bool commit(const std::filesystem::path& path);

 private:
  std::string temporary_;
  int descriptor_ = -1;
  bool created_ = false;
  bool failed_ = false;
  bool committed_ = false;
};

}  // namespace tarnlow
