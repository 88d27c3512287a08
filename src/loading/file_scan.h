#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/document_file.h"
#include "base/encoding_code.h"
#include "base/record_format.h"
#include "base/record_index.h"
#include "loading/encoding_detection.h"
#include "loading/line_endings.h"

namespace tarnlow {

// How many bytes of the file's head the scan keeps for the preview.
inline constexpr std::int64_t PREVIEW_BYTES = 500;

// What a scan is to read a file as. Without a format, the scan chooses the
// separator from the file itself (see choose_separator in file_scan.cpp).
struct ScanRequest {
  // An encoding the user forced; undecided lets the scan detect it.
  EncodingCode encoding = EncodingCode::undecided;
  std::optional<RecordFormat> format = std::nullopt;
  // From this size on the file is read in two halves at once: below it a second
  // thread costs more than it saves. Tests lower it to read small files so.
  std::uint64_t two_halves_from = std::uint64_t{16} << 20;
  // A scan off the window thread stops at its next slice once this is set, with
  // the status `stopped`.
  const std::atomic<bool>* stop_requested = nullptr;
  // Runs on the calling thread after each slice of the file's first part, with the
  // record starts found so far and the format that found them, so that a load can
  // show the pages read before the scan ends. The last start's record may still
  // grow. A read of the file again (for another separator) does not call it.
  std::function<void(const RecordIndex& starts, const RecordFormat& format)> records_so_far = nullptr;
};

// What one read of a whole file learns: its head (for the preview and the marks),
// its line ends, whether it reads as UTF-8, its encoding, and where every record
// starts under the format it was read with.
struct FileScan {
  FileReadStatus status = FileReadStatus::ok;
  std::string head;
  LineEndCounter line_ends;
  Utf8Census census;
  EncodingCode encoding = EncodingCode::undecided;
  std::shared_ptr<DocumentRecords> records;
};

// Reads the file once from end to end, in slices, into a reused buffer: the file
// is never copied whole. A large file is read in two halves at once, the second
// on a helper thread. `between_slices` runs on the calling thread after each of
// its slices, to keep the window alive. The first record starts after a UTF-8
// byte-order mark.
//
// Choosing the separator costs no second read of the file: its records are found
// with the separator its first slice favours, while every candidate's fields are
// counted over the whole file. Only when the whole file favours another separator
// that cuts the file into other records (which takes a double quote) is the file
// read again. A quoted field that never closes is read again from its quote on,
// as if that quote protected nothing; the rest of the file is read once.
FileScan scan_file(std::shared_ptr<const DocumentFile> file, const ScanRequest& request,
                   const std::function<void()>& between_slices);

}  // namespace tarnlow
