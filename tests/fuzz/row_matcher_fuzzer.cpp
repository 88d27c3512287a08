// The filter's row matcher, which splits only as far as the chosen field and, for
// UTF-8 lines, converts only that field, against the plain way: convert the whole
// line to display text, split it and test the field. And the "contains" test
// against a plain walk over the character starts.
//
// Input: one byte for the operator, one for the field, one for the encoding, then
// the value up to the first NUL byte and the line after it.

#include <cstdint>
#include <string>
#include <string_view>

#include "filter/filter_operators.h"
#include "filter/row_matcher.h"
#include "fuzz_check.h"
#include "base/text_conversion.h"
#include "base/field_list.h"
#include "base/field_splitter.h"

namespace {

using tarnlow::EncodingCode;

bool reference_matches(const tarnlow::FieldTest& test, int field_index, EncodingCode encoding,
                       std::string_view line) {
  if (field_index < 0) return false;
  const std::string text =
      encoding == EncodingCode::utf8 ? tarnlow::utf8_to_ansi(line) : std::string(tarnlow::text_before_nul(line));
  tarnlow::FieldList fields;
  tarnlow::split_fields(text, fields);
  return field_index + 1 <= fields.size() && test.passes(fields.field(field_index + 1));
}

// Every character start is tried: a byte from 0x80 up takes the byte after it along.
bool reference_contains(std::string_view text, std::string_view value) {
  for (std::size_t start = 0; start <= text.size(); start += static_cast<unsigned char>(text[start]) >= 0x80 ? 2 : 1) {
    if (text.substr(start).starts_with(value)) return true;
    if (start == text.size()) break;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const auto op = static_cast<tarnlow::FilterOperator>(data[0] % 6);
  const int field_index = data[1] % 6 - 1;
  const EncodingCode encoding = data[2] % 2 == 0 ? EncodingCode::utf8 : EncodingCode::ansi;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 3, size - 3);
  const std::size_t nul = rest.find('\0');
  const std::string_view value = rest.substr(0, nul);
  // Without a NUL byte the line is empty and has no address, as an empty content's.
  const std::string_view line = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);

  const tarnlow::FieldTest test(op, value);
  tarnlow::RowMatcher matcher(test, field_index, encoding);
  // A matcher serves a whole pass: what one line leaves behind must not reach the
  // next, so the value is matched as a second line.
  for (const std::string_view text : {line, value}) {
    FUZZ_CHECK(matcher.matches(text) == reference_matches(test, field_index, encoding, text));
  }

  const std::string display = tarnlow::utf8_to_ansi(line);
  FUZZ_CHECK(tarnlow::contains_at_character(display, value) == reference_contains(display, value));
  return 0;
}
