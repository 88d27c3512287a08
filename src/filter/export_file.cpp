/*
 * Builds the export's file name from a moment, quotes values into CSV records, and writes the
 * bytes to a temporary file in the target folder that only commit renames to the real name. A
 * ReplacingFileWriter is constructed, given write calls, then commit; after any failed step, later
 * writes and the commit do nothing, and the destructor deletes the temporary file unless the
 * rename succeeded.
 */
#include "filter/export_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <utility>

#include "base/decimal_text.h"

namespace tarnlow {

std::string export_file_name(const LocalDateTime& moment) {
  std::string name =
      decimal_text(moment.year) + "年" + decimal_text(moment.month) + "月" + decimal_text(moment.day) + "日";
  // Time parts are dropped from the end while zero: hour 14, minute 7, second 0 keeps the 时 and 分
  // parts but no 秒; with all three zero only the date remains.
  if (moment.second != 0) {
    name += decimal_text(moment.hour) + "时" + decimal_text(moment.minute) + "分" + decimal_text(moment.second) + "秒";
  } else if (moment.minute != 0) {
    name += decimal_text(moment.hour) + "时" + decimal_text(moment.minute) + "分";
  } else if (moment.hour != 0) {
    name += decimal_text(moment.hour) + "时";
  }
  return name + " export.csv";
}

void RecordWriter::value(std::string_view text) {
  if (!first_) out_.push_back(',');
  first_ = false;
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out_.append(text);
    return;
  }
  out_.push_back('"');
  // Each pass copies up to and including the next quote, then adds a second one, so a"b is written
  // as "a""b".
  for (std::size_t quote; (quote = text.find('"')) != std::string_view::npos; text.remove_prefix(quote + 1)) {
    out_.append(text.substr(0, quote + 1));
    out_.push_back('"');
  }
  out_.append(text);
  out_.push_back('"');
}

void RecordWriter::end_record() {
  out_.append("\r\n");
  first_ = true;
}

ReplacingFileWriter::ReplacingFileWriter(const std::filesystem::path& folder) {
  // A fresh name of its own in the same folder, so that the rename is atomic and
  // no other file is ever opened for writing. Created as any new file is (0666 less
  // the user's umask), since the renamed file is the export the user keeps.
  std::random_device random;
  for (int attempt = 0; attempt < 100 && descriptor_ < 0; ++attempt) {
    temporary_ = (folder / (".tarnlow-export-" + std::to_string(random()) + std::to_string(random()))).string();
    descriptor_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name clash is retried; any other error, such as a folder without write access, ends
    // the attempts.
    if (descriptor_ < 0 && errno != EEXIST) break;
  }
  created_ = descriptor_ >= 0;
  failed_ = !created_;
}

ReplacingFileWriter::~ReplacingFileWriter() {
  if (descriptor_ >= 0) ::close(descriptor_);
  if (created_ && !committed_) ::unlink(temporary_.c_str());
}

bool ReplacingFileWriter::write(std::string_view bytes) {
  for (std::size_t done = 0; !failed_ && done < bytes.size();) {
    const ssize_t n = ::write(descriptor_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns zero bytes counts as a failure, which also ends the loop.
    failed_ = n <= 0;
    if (!failed_) done += static_cast<std::size_t>(n);
  }
  return !failed_;
}

bool ReplacingFileWriter::commit(const std::filesystem::path& path) {
  if (failed_) return false;
  const int descriptor = std::exchange(descriptor_, -1);
  // The descriptor is taken out first, so the destructor never closes it again, even when close
  // fails.
  failed_ = ::close(descriptor) != 0 || ::rename(temporary_.c_str(), path.c_str()) != 0;
  committed_ = !failed_;
  return committed_;
}

}  // namespace tarnlow
