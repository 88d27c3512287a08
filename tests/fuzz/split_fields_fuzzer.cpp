// split_fields against the plain reading of its rule, for UTF-8 and code page 936.
// The file's bytes of a field are its runs (the bytes between quotes and cuts)
// joined; its display text is each run decoded on its own, then joined. The filter's shortcut for texts
// without quotes must cut the same fields.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/field_list.h"
#include "base/field_splitter.h"
#include "base/text_conversion.h"
#include "filter/row_matcher.h"
#include "fuzz_check.h"
#include "shared/field_split_reference.h"

namespace {

using tarnlow::EncodingCode;
using tarnlow::reference::FieldRuns;

std::string joined(const FieldRuns& runs, tarnlow::FieldForm form, EncodingCode encoding) {
  std::string text;
  for (const std::string_view run : runs) {
    if (form == tarnlow::FieldForm::file_bytes) {
      text += run;
    } else {
      text += encoding == EncodingCode::utf8 ? tarnlow::utf8_repaired(run) : tarnlow::ansi_to_utf8(run);
    }
  }
  return text;
}

void check_split(std::string_view line, EncodingCode encoding, tarnlow::FieldForm form) {
  const std::vector<FieldRuns> expected = tarnlow::reference::field_runs(line, encoding);
  tarnlow::FieldList fields;
  // A list that held a longer line first: the reused block must not leak into this one.
  tarnlow::split_fields(std::string(line.size() + 7, ','), encoding, form, fields);
  tarnlow::split_fields(line, encoding, form, fields);
  FUZZ_CHECK(fields.size() == static_cast<std::int64_t>(expected.size()));
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const std::string field = joined(expected[k], form, encoding);
    FUZZ_CHECK(fields.field(static_cast<std::int64_t>(k) + 1) == field);
    FUZZ_CHECK(fields.views()[k] == field);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  for (const EncodingCode encoding : {EncodingCode::utf8, EncodingCode::ansi}) {
    check_split(line, encoding, tarnlow::FieldForm::file_bytes);
    check_split(line, encoding, tarnlow::FieldForm::display_text);
  }

  const std::string_view text = line.substr(0, line.find('\0'));
  if (text.find('"') == std::string_view::npos) {
    const std::vector<FieldRuns> expected = tarnlow::reference::field_runs(text, EncodingCode::utf8);
    for (std::size_t k = 1; k <= expected.size(); ++k) {
      const std::optional<std::string_view> field = tarnlow::field_of_unquoted_text(text, static_cast<std::int64_t>(k));
      FUZZ_CHECK(field.has_value() && *field == expected[k - 1].front());
    }
    FUZZ_CHECK(!tarnlow::field_of_unquoted_text(text, static_cast<std::int64_t>(expected.size()) + 1).has_value());
  }

  // The one-pass cut takes a field when no quote and no NUL comes before its end,
  // and cuts it as the reference cuts the bytes before the first of them.
  const std::string_view before_special = line.substr(0, line.find_first_of(std::string_view("\"\0", 2)));
  const std::vector<FieldRuns> expected_before = tarnlow::reference::field_runs(before_special, EncodingCode::utf8);
  const auto commas_before = static_cast<std::size_t>(std::count(before_special.begin(), before_special.end(), ','));
  for (std::size_t k = 1; k <= expected_before.size() + 1; ++k) {
    const tarnlow::PlainLineField cut = tarnlow::field_of_plain_line(line, static_cast<std::int64_t>(k));
    const bool plain = before_special.size() == line.size() || k <= commas_before;
    FUZZ_CHECK(cut.plain == plain);
    if (!plain) continue;
    FUZZ_CHECK(k > expected_before.size() ? !cut.field.has_value()
                                          : cut.field.has_value() && *cut.field == expected_before[k - 1].front());
  }
  return 0;
}
