#include "filter/row_matcher.h"

#include <cstring>

#include "loading/text_conversion.h"
#include "table/line_reader.h"

namespace tarnlow {

std::optional<std::string_view> field_of_unquoted_text(std::string_view text, std::int64_t k) {
  std::optional<std::string_view> found;
  std::int64_t field = 0;
  for_each_unquoted_field(text, [&](std::string_view piece) {
    if (++field < k) return true;
    found = piece;
    return false;
  });
  return found;
}

RowMatcher::RowMatcher(const FieldTest& test, int field_index, EncodingCode encoding)
    : test_(test), field_number_(field_index + 1), utf8_(encoding == EncodingCode::utf8) {}

bool RowMatcher::matches(std::string_view line_bytes) {
  if (field_number_ < 1) return false;
  std::string_view text;
  if (utf8_) {
    text_.clear();
    append_utf8_as_ansi(line_bytes, text_);
    text = text_;
  } else {
    text = text_before_nul(line_bytes);
  }
  if (std::memchr(text.data(), '"', text.size()) == nullptr) {
    const std::optional<std::string_view> field = field_of_unquoted_text(text, field_number_);
    return field && test_.passes(*field);
  }
  split_fields(text, fields_);
  return field_number_ <= fields_.size() && test_.passes(fields_.field(field_number_));
}

}  // namespace tarnlow
