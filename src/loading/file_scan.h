#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/document_file.h"
#include "loading/encoding_detection.h"
#include "loading/line_endings.h"

namespace tarnlow {

// What one read of a whole file learns: its head (for the preview and the marks),
// its line ends, whether it reads as UTF-8, and where every record starts.
struct FileScan {
  FileReadStatus status = FileReadStatus::ok;
  std::string head;
  LineEndCounter line_ends;
  Utf8Census census;
  std::shared_ptr<DocumentRecords> records;
};

// Reads the file once from end to end, in slices, into a reused buffer: the file
// is never copied whole. A large file is read in two halves at once, the second
// on a helper thread. `between_slices` runs on the calling thread after each of
// its slices, to keep the window alive. The first line starts after a UTF-8
// byte-order mark.
FileScan scan_file(std::shared_ptr<const DocumentFile> file, const std::function<void()>& between_slices);

}  // namespace tarnlow
