#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "base/document_file.h"
#include "base/encoding_code.h"
#include "base/numbering.h"

namespace tarnlow {

// What the header search needs to know of a line: how many fields it splits into,
// and how many of them hold at least one byte.
struct RecordShape {
  std::int64_t fields = 0;
  std::int64_t filled_fields = 0;
};

RecordShape shape_of(std::string_view line, EncodingCode encoding);

// The header may be found among the first kHeaderSearchRecords lines; a candidate is
// judged by the kFollowingRecordsJudged lines after it.
inline constexpr std::int64_t kHeaderSearchRecords = 100;
inline constexpr std::int64_t kFollowingRecordsJudged = 20;

// The header line of a document of `line_count` lines, asking `shape_of_record` for
// the lines it needs (at most kHeaderSearchRecords + kFollowingRecordsJudged of them).
//
// Bills and statements put a title, an account, a date range or a dashed rule
// before their table; the rule looks past such lines, and only past them:
// - When line 1 has two or more filled fields it is the header, always, so a file
//   whose first line is a header keeps it whatever follows.
// - Otherwise the candidate is the first line, within the first kHeaderSearchRecords,
//   with two or more filled fields; every line above it has at most one (a title,
//   a key:value line, a rule, one value followed by empty fields).
// - The candidate is the header when most of the lines after it (of the next
//   kFollowingRecordsJudged, or of all that follow when fewer do, and at least one)
//   split into as many fields as it does: a table follows it.
// - When there is no candidate, or a candidate has no table after it, line 1 is
//   the header.
// Nothing is guessed at the end of the file: lines after the table stay rows.
RecordNumber header_line_by_rule(std::int64_t line_count,
                                 const std::function<RecordShape(RecordNumber)>& shape_of_record);

// The rule on a document's lines. A read that fails leaves `status` not ok, and
// the failed lines count as empty.
RecordNumber find_header_line(const std::shared_ptr<const DocumentRecords>& lines, EncodingCode encoding,
                              FileReadStatus& status);

}  // namespace tarnlow
