#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/document_file.h"
#include "base/encoding_code.h"
#include "base/numbering.h"

namespace tarnlow {

// The head of a file larger than `bytes`, up to the last line end within its first
// `bytes`, as a file that ends there. Nothing when the file is no larger (it is its
// own head), when `bytes` is 0, or when the last 64 KiB of that stretch hold no
// line end past the preview's bytes: a head of a few enormous lines would decide
// nothing.
std::shared_ptr<const DocumentFile> head_of(const DocumentFile& file, std::uint64_t bytes, FileReadStatus& status);

// What a load decides before it draws the table: from the head of a large file
// first, then from the whole file.
struct LoadDecisions {
  EncodingCode encoding = EncodingCode::undecided;
  std::string line_separator;
  std::shared_ptr<const DocumentRecords> records;
  RecordNumber header = kFirstRecord;
};

// Whether the table drawn from the head's decisions would look otherwise drawn
// from the whole file's: another encoding, format or header line, or records that
// the head cut otherwise (a quoted field that closes only after the head).
bool table_differs(const LoadDecisions& head, const LoadDecisions& whole);

// What the status bar says of the head's decisions that the whole file overturned,
// in the order encoding, separator, line end, records, header line; empty when it
// overturned none.
std::string corrections_of(const LoadDecisions& head, const LoadDecisions& whole);

}  // namespace tarnlow
