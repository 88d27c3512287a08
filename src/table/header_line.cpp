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

bool table_follows(LineNumber candidate, std::int64_t fields, std::int64_t line_count,
                   const std::function<LineShape(LineNumber)>& shape_of_line) {
  const std::int64_t last = std::min(line_count, candidate.value + kFollowingLinesJudged);
  const std::int64_t judged = last - candidate.value;
  if (judged <= 0) return false;
  std::int64_t alike = 0;
  for (LineNumber line{candidate.value + 1}; line.value <= last; ++line.value) {
    if (shape_of_line(line).fields == fields) ++alike;
  }
  return alike * 2 > judged;
}

}  // namespace

LineShape shape_of(std::string_view line, EncodingCode encoding) {
  FieldList fields;
  split_fields(line, encoding, FieldForm::file_bytes, fields);
  const auto views = fields.views();
  return {fields.size(), std::count_if(views.begin(), views.end(), [](std::string_view f) { return !f.empty(); })};
}

LineNumber header_line_by_rule(std::int64_t line_count, const std::function<LineShape(LineNumber)>& shape_of_line) {
  const std::int64_t searched = std::min(line_count, kHeaderSearchLines);
  for (LineNumber line = kFirstLine; line.value <= searched; ++line.value) {
    const LineShape shape = shape_of_line(line);
    if (shape.filled_fields < kFilledFieldsOfAHeader) continue;
    // The first line that looks like a header is the only candidate: any later one
    // would have a line of several filled fields above it.
    if (line == kFirstLine || table_follows(line, shape.fields, line_count, shape_of_line)) return line;
    return kFirstLine;
  }
  return kFirstLine;
}

LineNumber find_header_line(const std::shared_ptr<const DocumentLines>& lines, EncodingCode encoding,
                            FileReadStatus& status) {
  LineReader reader(lines, kSearchWindowBytes);
  const LineNumber header =
      header_line_by_rule(lines->count(), [&](LineNumber line) { return shape_of(reader.line(line), encoding); });
  status = reader.status();
  return header;
}

}  // namespace tarnlow
