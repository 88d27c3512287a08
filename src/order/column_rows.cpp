#include "order/column_rows.h"

#include "base/field_splitter.h"

namespace tarnlow {
namespace {

// Lines this far apart or nearer come through a window of lines; farther ones
// alone, so that a row here and there does not cost a window each.
constexpr std::int64_t kNearbyLines = 32;
constexpr std::size_t kNearbyWindowBytes = std::size_t{1} << 20;

}  // namespace

ColumnReader::ColumnReader(const ColumnRows& rows, int column)
    : rows_(rows), field_(column), nearby_(rows.lines, kNearbyWindowBytes), single_(rows.lines, 0) {}

std::string_view ColumnReader::line(LineNumber line) {
  const bool nearby = line.value - last_line_.value <= kNearbyLines && line >= last_line_;
  last_line_ = line;
  return nearby ? nearby_.line(line) : single_.line(line);
}

std::string_view ColumnReader::value(std::int64_t number) {
  const std::string_view bytes = line(line_of(rows_.row(number), rows_.header));
  const PlainLineField plain = field_of_plain_line(bytes, field_);
  text_.clear();
  if (plain.plain) {
    if (plain.field) append_display_text(*plain.field, rows_.encoding, text_);
    return text_;
  }
  split_fields(bytes, rows_.encoding, FieldForm::display_text, fields_);
  return field_ <= fields_.size() ? fields_.field(field_) : std::string_view();
}

FileReadStatus ColumnReader::status() const {
  return nearby_.status() != FileReadStatus::ok ? nearby_.status() : single_.status();
}

}  // namespace tarnlow
