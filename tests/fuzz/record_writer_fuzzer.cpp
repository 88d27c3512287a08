// The export's record builder on any values (the input cut at its NUL bytes, since
// table texts hold none). Read back by the quoting rule, the record gives the values
// whenever no value holds both a comma and a quote and none opens with a quote:
// beyond that the rule leaves the reading ambiguous (the values "a and , give the
// same record as a, and "). Values without quotes that are valid code page 936 also
// come back through the program's own field splitter.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/field_list.h"
#include "base/field_splitter.h"
#include "filter/export_file.h"
#include "fuzz_check.h"

namespace {

std::vector<std::string_view> values_of(std::string_view input) {
  std::vector<std::string_view> values;
  for (std::size_t from = 0;;) {
    const std::size_t nul = input.find('\0', from);
    values.push_back(input.substr(from, nul == std::string_view::npos ? std::string_view::npos : nul - from));
    if (nul == std::string_view::npos) return values;
    from = nul + 1;
  }
}

// A field that opens with a quote runs to the next quote, which a comma or the end
// of the record follows; any other field runs to the next comma.
std::optional<std::vector<std::string>> read_by_quoting_rule(std::string_view record) {
  std::vector<std::string> values;
  std::size_t at = 0;
  for (;;) {
    std::size_t end = 0;
    if (at < record.size() && record[at] == '"') {
      const std::size_t closing = record.find('"', at + 1);
      if (closing == std::string_view::npos) return std::nullopt;
      values.emplace_back(record.substr(at + 1, closing - at - 1));
      end = closing + 1;
      if (end < record.size() && record[end] != ',') return std::nullopt;
    } else {
      end = std::min(record.find(',', at), record.size());
      values.emplace_back(record.substr(at, end - at));
    }
    if (end == record.size()) return values;
    at = end + 1;
  }
}

// Every lead byte has a trail byte from 0x40 up, as in code page 936: a comma or a
// quote is then never taken for the second byte of a character.
bool lead_bytes_have_trail_bytes(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) < 0x80) continue;
    if (++i == text.size() || static_cast<unsigned char>(text[i]) < 0x40) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string_view> values = values_of(std::string_view(reinterpret_cast<const char*>(data), size));
  std::string out = "kept";
  tarnlow::RecordWriter writer(out);
  for (std::string_view value : values) writer.value(value);
  writer.end_record();

  FUZZ_CHECK(out.starts_with("kept") && out.ends_with("\r\n"));
  const std::string_view record = std::string_view(out).substr(4, out.size() - 6);

  bool unambiguous = true;
  bool plain_cp936 = true;
  for (std::string_view value : values) {
    const bool has_quote = value.find('"') != std::string_view::npos;
    unambiguous = unambiguous && !(has_quote && value.find(',') != std::string_view::npos) && !value.starts_with('"');
    plain_cp936 = plain_cp936 && !has_quote && lead_bytes_have_trail_bytes(value);
  }
  if (unambiguous) {
    const auto read_back = read_by_quoting_rule(record);
    FUZZ_CHECK(read_back.has_value());
    FUZZ_CHECK(read_back->size() == values.size());
    for (std::size_t k = 0; k < values.size(); ++k) FUZZ_CHECK((*read_back)[k] == values[k]);
  }
  if (plain_cp936) {
    // The splitter drops the empty field after a final comma.
    std::vector<std::string_view> expected = values;
    if (expected.size() > 1 && expected.back().empty()) expected.pop_back();
    tarnlow::FieldList fields;
    tarnlow::split_fields(record, tarnlow::EncodingCode::ansi, tarnlow::FieldForm::file_bytes, fields);
    FUZZ_CHECK(fields.size() == static_cast<std::int64_t>(expected.size()));
    for (std::size_t k = 0; k < expected.size(); ++k) FUZZ_CHECK(fields.views()[k] == expected[k]);
  }
  return 0;
}
