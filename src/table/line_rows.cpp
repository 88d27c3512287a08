#include "table/line_rows.h"

#include "base/number_text.h"
#include "base/field_splitter.h"
#include "table/table_rows.h"

namespace tarnlow {

std::span<const std::string_view> LineRows::cells(std::int64_t row_number) {
  if (row_number == cut_row_) return fields_.views();
  cut_row_ = row_number;
  make_display_text(lines_.line(line_of(DataRow{row_number})), encoding_, text_);
  split_fields(text_, fields_);
  fields_.prepend(decimal_text(row_number));
  return fields_.views();
}

void LineRows::prefetch(std::int64_t row_number) {
  // A result's lines lie scattered through the content; the first touch of each
  // would otherwise wait for memory.
  const std::string_view line = lines_.line(line_of(DataRow{row_number}));
  __builtin_prefetch(line.data());
  __builtin_prefetch(line.data() + 64);
}

}  // namespace tarnlow
