#include "filter/export_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "app/number_text.h"
#include "loading/text_conversion.h"

namespace tarnlow {

std::string export_file_name(const LocalDateTime& moment) {
  std::string name = decimal_text(moment.year) + ansi_text("年") + decimal_text(moment.month) + ansi_text("月") +
                     decimal_text(moment.day) + ansi_text("日");
  if (moment.second != 0) {
    name += decimal_text(moment.hour) + ansi_text("时") + decimal_text(moment.minute) + ansi_text("分") +
            decimal_text(moment.second) + ansi_text("秒");
  } else if (moment.minute != 0) {
    name += decimal_text(moment.hour) + ansi_text("时") + decimal_text(moment.minute) + ansi_text("分");
  } else if (moment.hour != 0) {
    name += decimal_text(moment.hour) + ansi_text("时");
  }
  return name + " export.csv";
}

void RecordWriter::value(std::string_view text) {
  if (!first_) out_.push_back(',');
  first_ = false;
  if (text.find(',') == std::string_view::npos) {
    out_.append(text);
    return;
  }
  out_.push_back('"');
  out_.append(text);
  out_.push_back('"');
}

void RecordWriter::end_record() {
  out_.append("\r\n");
  first_ = true;
}

bool write_file_replacing(const std::filesystem::path& path, std::string_view bytes) {
  // A fresh name of its own in the same folder, so that the rename is atomic and no
  // other file is ever opened for writing.
  std::string temporary = (path.parent_path() / ".tarnlow-export-XXXXXX").string();
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  ::fchmod(fd, 0644);
  bool written = true;
  for (std::size_t done = 0; written && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) done += static_cast<std::size_t>(n);
  }
  written = ::close(fd) == 0 && written;
  if (written && ::rename(temporary.c_str(), path.c_str()) == 0) return true;
  ::unlink(temporary.c_str());
  return false;
}

}  // namespace tarnlow
