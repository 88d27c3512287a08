#include "order/column_rows.h"

#include <algorithm>

#include "base/field_splitter.h"

namespace tarnlow {
namespace {

// Lines this far apart or nearer come through a window of lines; farther ones
// alone, so that a row here and there does not cost a window each.
constexpr std::int64_t kNearbyLines = 32;
constexpr std::size_t kNearbyWindowBytes = std::size_t{1} << 20;

// ASCII without a NUL byte is its own display text in every encoding a document
// may have: such a value (most numbers, dates and codes) needs no copy.
bool is_own_display_text(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char byte) { return static_cast<unsigned char>(byte) - 1u < 0x7Fu; });
}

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
  if (cuts_plainly_) {
    const PlainField plain = field_of_plain_record(bytes, rows_.lines->format.separator.front(), field_);
    if (plain.plain) return plain.field ? display_text(*plain.field) : std::string_view();
  }
  if (field_value(bytes, rows_.lines->format, field_, value_)) return display_text(value_);
  return {};
}

std::string_view ColumnReader::display_text(std::string_view bytes) {
  if (is_own_display_text(bytes)) return bytes;
  text_.clear();
  append_display_text(bytes, rows_.encoding, text_);
  return text_;
}

FileReadStatus ColumnReader::status() const {
  return nearby_.status() != FileReadStatus::ok ? nearby_.status() : single_.status();
}

}  // namespace tarnlow
