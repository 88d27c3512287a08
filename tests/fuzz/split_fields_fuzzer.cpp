// split_fields against the plain reading of the quote rule in
// tests/shared/record_reference.h, for UTF-8 and code page 936 and several
// separators: each record of the input (cut by the reference, without its line
// end) splits into the reference's values, as the file's bytes and as display text
// (each value decoded whole). field_value takes the same values one at a time, and
// the filter's one-pass cut takes a field whenever no quote and no NUL comes before
// its end.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/field_list.h"
#include "base/field_splitter.h"
#include "base/text_conversion.h"
#include "fuzz_check.h"
#include "shared/record_reference.h"

namespace {

using tarnlow::CharacterRule;
using tarnlow::EncodingCode;
using tarnlow::RecordFormat;

// clang-format off
const std::array<RecordFormat, 6> kFormats{{
    {",", CharacterRule::utf8},          {",", CharacterRule::code_page_936},
    {"\t", CharacterRule::utf8},         {"|", CharacterRule::code_page_936},
    {"|", CharacterRule::utf8},          {"\xA3\xAC", CharacterRule::code_page_936},  // ， in GBK
}};
// clang-format on

std::string_view without_its_line_end(std::string_view record) {
  if (record.ends_with("\r\n")) return record.substr(0, record.size() - 2);
  if (record.ends_with('\n') || record.ends_with('\r')) return record.substr(0, record.size() - 1);
  return record;
}

void check_record(std::string_view record, const RecordFormat& format) {
  const EncodingCode encoding = format.characters == CharacterRule::utf8 ? EncodingCode::utf8 : EncodingCode::ansi;
  const std::vector<std::string> values =
      tarnlow::reference::record_values(record, format.separator, separator_needs_character_check(format));
  tarnlow::FieldList fields;
  // A list that held a longer record first: the reused block must not leak into this one.
  tarnlow::split_fields(std::string(record.size() + 7, format.separator.front()), format, encoding,
                        tarnlow::FieldForm::file_bytes, fields);
  tarnlow::split_fields(record, format, encoding, tarnlow::FieldForm::file_bytes, fields);
  FUZZ_CHECK(fields.size() == static_cast<std::int64_t>(values.size()));
  for (std::size_t k = 0; k < values.size(); ++k) FUZZ_CHECK(fields.views()[k] == values[k]);

  tarnlow::split_fields(record, format, encoding, tarnlow::FieldForm::display_text, fields);
  FUZZ_CHECK(fields.size() == static_cast<std::int64_t>(values.size()));
  for (std::size_t k = 0; k < values.size(); ++k) {
    const std::string shown =
        encoding == EncodingCode::utf8 ? tarnlow::utf8_repaired(values[k]) : tarnlow::ansi_to_utf8(values[k]);
    FUZZ_CHECK(fields.field(static_cast<std::int64_t>(k) + 1) == shown);
  }

  std::string value;
  for (std::size_t k = 1; k <= values.size() + 1; ++k) {
    const bool found = tarnlow::field_value(record, format, static_cast<std::int64_t>(k), value);
    FUZZ_CHECK(found == (k <= values.size()));
    FUZZ_CHECK(!found || value == values[k - 1]);
  }

  if (!tarnlow::cuts_plainly(format)) return;
  // The one-pass cut takes a field when no quote and no NUL comes before its end,
  // and cuts it as the reference cuts the bytes before the first of them.
  const char separator = format.separator.front();
  const std::string_view before_special = record.substr(0, record.find_first_of(std::string_view("\"\0", 2)));
  const std::vector<std::string> values_before =
      tarnlow::reference::record_values(before_special, format.separator, false);
  const auto separators_before =
      static_cast<std::size_t>(std::count(before_special.begin(), before_special.end(), separator));
  for (std::size_t k = 1; k <= values_before.size() + 1; ++k) {
    const tarnlow::PlainField cut = tarnlow::field_of_plain_record(record, separator, static_cast<std::int64_t>(k));
    const bool plain = before_special.size() == record.size() || k <= separators_before;
    FUZZ_CHECK(cut.plain == plain);
    if (!plain) continue;
    FUZZ_CHECK(k > values_before.size() ? !cut.field.has_value()
                                        : cut.field.has_value() && *cut.field == values_before[k - 1]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  for (const RecordFormat& format : kFormats) {
    const std::vector<std::uint64_t> starts =
        tarnlow::reference::read_records(content, format.separator, separator_needs_character_check(format)).starts;
    for (std::size_t k = 0; k < starts.size(); ++k) {
      const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : content.size();
      check_record(without_its_line_end(content.substr(starts[k], end - starts[k])), format);
    }
  }
  return 0;
}
