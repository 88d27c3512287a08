// The export's record builder on any values (the input cut at its NUL bytes, since
// table texts hold none), read back by the quote rule: by the plain reading in
// tests/shared/record_reference.h and by the program's own field splitter, for
// UTF-8 and code page 936 alike, the record gives every value back, byte for byte
// (but the empty field after a final comma, which the splitter does not count).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/field_list.h"
#include "base/field_splitter.h"
#include "filter/export_file.h"
#include "fuzz_check.h"
#include "shared/record_reference.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string_view> values = values_of(std::string_view(reinterpret_cast<const char*>(data), size));
  std::string out = "kept";
  tarnlow::RecordWriter writer(out);
  for (std::string_view value : values) writer.value(value);
  writer.end_record();

  FUZZ_CHECK(out.starts_with("kept") && out.ends_with("\r\n"));
  const std::string_view record = std::string_view(out).substr(4, out.size() - 6);

  // One record, whatever the values hold.
  FUZZ_CHECK(tarnlow::reference::read_records(out.substr(4), ",", false).starts.size() == 1);
  std::vector<std::string_view> expected = values;
  if (expected.size() > 1 && expected.back().empty()) expected.pop_back();
  const std::vector<std::string> read_back = tarnlow::reference::record_values(record, ",", false);
  FUZZ_CHECK(read_back.size() == expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) FUZZ_CHECK(read_back[k] == expected[k]);
  for (const tarnlow::CharacterRule characters :
       {tarnlow::CharacterRule::utf8, tarnlow::CharacterRule::code_page_936}) {
    tarnlow::FieldList fields;
    tarnlow::split_fields(record, {",", characters}, tarnlow::EncodingCode::ansi, tarnlow::FieldForm::file_bytes,
                          fields);
    FUZZ_CHECK(fields.size() == static_cast<std::int64_t>(expected.size()));
    for (std::size_t k = 0; k < expected.size(); ++k) FUZZ_CHECK(fields.views()[k] == expected[k]);
  }
  return 0;
}
