#include "table/header_line.h"

#include <algorithm>

#include "base/field_list.h"
#include "base/field_splitter.h"

namespace tarnlow {
namespace {

constexpr std::int64_t kFilledFieldsOfAHeader = 2;

// The search reads a few lines at the head of the file: a small window keeps it
// from reading a whole megabyte ahead for them.
constexpr std::size_t kSearchWindowBytes = std::size_t{64} << 10;

bool table_follows(RecordNumber candidate, std::int64_t fields, std::int64_t line_count,
                   const std::function<RecordShape(RecordNumber)>& shape_of_record) {
  const std::int64_t last = std::min(line_count, candidate.value + kFollowingRecordsJudged);
  const std::int64_t judged = last - candidate.value;
  if (judged <= 0) return false;
  std::int64_t alike = 0;
  for (RecordNumber line{candidate.value + 1}; line.value <= last; ++line.value) {
    if (shape_of_record(line).fields == fields) ++alike;
  }
  return alike * 2 > judged;
}

}  // namespace

RecordShape shape_of(std::string_view line, EncodingCode encoding) {
  FieldList fields;
  split_fields(line, encoding, FieldForm::file_bytes, fields);
  const auto views = fields.views();
  return {fields.size(), std::count_if(views.begin(), views.end(), [](std::string_view f) { return !f.empty(); })};
}

RecordNumber header_line_by_rule(std::int64_t line_count,
                                 const std::function<RecordShape(RecordNumber)>& shape_of_record) {
  const std::int64_t searched = std::min(line_count, kHeaderSearchRecords);
  for (RecordNumber line = kFirstRecord; line.value <= searched; ++line.value) {
    const RecordShape shape = shape_of_record(line);
    if (shape.filled_fields < kFilledFieldsOfAHeader) continue;
    // The first line that looks like a header is the only candidate: any later one
    // would have a line of several filled fields above it.
    if (line == kFirstRecord || table_follows(line, shape.fields, line_count, shape_of_record)) return line;
    return kFirstRecord;
  }
  return kFirstRecord;
}

RecordNumber find_header_line(const std::shared_ptr<const DocumentRecords>& lines, EncodingCode encoding,
                              FileReadStatus& status) {
  RecordReader reader(lines, kSearchWindowBytes);
  const RecordNumber header =
      header_line_by_rule(lines->count(), [&](RecordNumber line) { return shape_of(reader.record(line), encoding); });
  status = reader.status();
  return header;
}

}  // namespace tarnlow
