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
    : rows_(rows),
      field_(column),
      cuts_plainly_(cuts_plainly(rows.lines->format)),
      nearby_(rows.lines, kNearbyWindowBytes),
      single_(rows.lines, 0) {}

std::string_view ColumnReader::record(RecordNumber line) {
  const bool nearby = line.value - last_line_.value <= kNearbyLines && line >= last_line_;
  last_line_ = line;
  return nearby ? nearby_.record(line) : single_.record(line);
}

std::string_view ColumnReader::value(std::int64_t number) {
  const std::string_view bytes = record(record_of(rows_.row(number), rows_.header));
  text_.clear();
  if (cuts_plainly_) {
    const PlainField plain = field_of_plain_record(bytes, rows_.lines->format.separator.front(), field_);
    if (plain.plain) {
      if (plain.field) append_display_text(*plain.field, rows_.encoding, text_);
      return text_;
    }
  }
  if (field_value(bytes, rows_.lines->format, field_, value_)) append_display_text(value_, rows_.encoding, text_);
  return text_;
}

FileReadStatus ColumnReader::status() const {
  return nearby_.status() != FileReadStatus::ok ? nearby_.status() : single_.status();
}

}  // namespace tarnlow
