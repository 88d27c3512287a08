#include "table/header_line.h"

#include <algorithm>

#include "base/field_list.h"
#include "base/field_splitter.h"

namespace tarnlow {
namespace {

constexpr std::int64_t kFilledFieldsOfAHeader = 2;

// The search reads a few records at the head of the file: a small window keeps it
// from reading a whole megabyte ahead for them.
constexpr std::size_t kSearchWindowBytes = std::size_t{64} << 10;

bool table_follows(RecordNumber candidate, std::int64_t fields, std::int64_t record_count,
                   const std::function<RecordShape(RecordNumber)>& shape_of_record) {
  const std::int64_t last = std::min(record_count, candidate.value + kFollowingRecordsJudged);
  const std::int64_t judged = last - candidate.value;
  if (judged <= 0) return false;
  std::int64_t alike = 0;
  for (RecordNumber record{candidate.value + 1}; record.value <= last; ++record.value) {
    if (shape_of_record(record).fields == fields) ++alike;
  }
  return alike * 2 > judged;
}

}  // namespace

RecordShape shape_of(std::string_view record, const RecordFormat& format, EncodingCode encoding) {
  FieldList fields;
  split_fields(record, format, encoding, FieldForm::file_bytes, fields);
  const auto views = fields.views();
  return {fields.size(), std::count_if(views.begin(), views.end(), [](std::string_view f) { return !f.empty(); })};
}

RecordNumber header_line_by_rule(std::int64_t record_count,
                                 const std::function<RecordShape(RecordNumber)>& shape_of_record) {
  const std::int64_t searched = std::min(record_count, kHeaderSearchRecords);
  for (RecordNumber record = kFirstRecord; record.value <= searched; ++record.value) {
    const RecordShape shape = shape_of_record(record);
    if (shape.filled_fields < kFilledFieldsOfAHeader) continue;
    // The first record that looks like a header is the only candidate: any later
    // one would have a record of several filled fields above it.
    if (record == kFirstRecord || table_follows(record, shape.fields, record_count, shape_of_record)) return record;
    return kFirstRecord;
  }
  return kFirstRecord;
}

RecordNumber find_header_line(const std::shared_ptr<const DocumentRecords>& records, EncodingCode encoding,
                              FileReadStatus& status) {
  RecordReader reader(records, kSearchWindowBytes);
  const RecordNumber header = header_line_by_rule(records->count(), [&](RecordNumber record) {
    return shape_of(reader.record(record), records->format, encoding);
  });
  status = reader.status();
  return header;
}

}  // namespace tarnlow
