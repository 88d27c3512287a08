#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "base/document_file.h"
#include "base/encoding_code.h"
#include "base/numbering.h"
#include "base/record_format.h"

namespace tarnlow {

// What the header search needs to know of a record: how many fields it splits
// into, and how many of them hold at least one byte.
struct RecordShape {
  std::int64_t fields = 0;
  std::int64_t filled_fields = 0;
};

RecordShape shape_of(std::string_view record, const RecordFormat& format, EncodingCode encoding);

// The header may be found among the first kHeaderSearchRecords records; a candidate
// is judged by the kFollowingRecordsJudged records after it.
inline constexpr std::int64_t kHeaderSearchRecords = 100;
inline constexpr std::int64_t kFollowingRecordsJudged = 20;

// The header line (a record: a quoted field may hold line breaks) of a document of
// `record_count` records, asking `shape_of_record` for the records it needs (at
// most kHeaderSearchRecords + kFollowingRecordsJudged of them).
//
// Bills and statements put a title, an account, a date range or a dashed rule
// before their table; the rule looks past such records, and only past them:
// - When record 1 has two or more filled fields it is the header, always, so a
//   file whose first record is a header keeps it whatever follows.
// - Otherwise the candidate is the first record, within the first
//   kHeaderSearchRecords, with two or more filled fields; every record above it
//   has at most one (a title, a key:value line, a rule, one value followed by empty
//   fields).
// - The candidate is the header when most of the records after it (of the next
//   kFollowingRecordsJudged, or of all that follow when fewer do, and at least one)
//   split into as many fields as it does: a table follows it.
// - When there is no candidate, or a candidate has no table after it, record 1 is
//   the header.
// Nothing is guessed at the end of the file: records after the table stay rows.
RecordNumber header_line_by_rule(std::int64_t record_count,
                                 const std::function<RecordShape(RecordNumber)>& shape_of_record);

// The rule on a document's records. A read that fails leaves `status` not ok, and
// the failed records count as empty.
RecordNumber find_header_line(const std::shared_ptr<const DocumentRecords>& records, EncodingCode encoding,
                              FileReadStatus& status);

}  // namespace tarnlow
