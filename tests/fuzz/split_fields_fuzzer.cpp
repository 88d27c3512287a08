// split_fields against a plain reading of its rule: quotes at character starts pair
// up in order, a comma at a character start between a pair is protected, every
// other comma cuts, every quote goes, and a cutting comma as the last byte starts
// no further field. The filter's shortcut for texts without quotes must cut the
// same fields.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "filter/row_matcher.h"
#include "fuzz_check.h"
#include "base/field_list.h"
#include "base/field_splitter.h"

namespace {

std::vector<std::string> reference_split(std::string_view line) {
  // Where characters start: a byte from 0x80 up takes the byte after it along.
  std::vector<bool> starts_character(line.size(), false);
  for (std::size_t i = 0; i < line.size(); i += static_cast<unsigned char>(line[i]) >= 0x80 ? 2 : 1) {
    starts_character[i] = true;
  }
  std::vector<std::size_t> quotes;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (starts_character[i] && line[i] == '"') quotes.push_back(i);
  }
  std::vector<bool> protected_comma(line.size(), false);
  for (std::size_t pair = 0; pair + 1 < quotes.size(); pair += 2) {
    for (std::size_t i = quotes[pair] + 1; i < quotes[pair + 1]; ++i) {
      if (starts_character[i] && line[i] == ',') protected_comma[i] = true;
    }
  }

  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == ',' && !protected_comma[i]) {
      if (i + 1 < line.size()) fields.emplace_back();
    } else if (line[i] != '"') {
      fields.back().push_back(line[i]);
    }
  }
  return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  tarnlow::FieldList fields;
  // A list that held a longer line first: the reused block must not leak into this one.
  tarnlow::split_fields(std::string(size + 7, ','), fields);
  tarnlow::split_fields(line, fields);

  const std::vector<std::string> expected = reference_split(line);
  FUZZ_CHECK(fields.size() == static_cast<std::int64_t>(expected.size()));
  for (std::size_t k = 0; k < expected.size(); ++k) {
    FUZZ_CHECK(fields.field(static_cast<std::int64_t>(k) + 1) == expected[k]);
    FUZZ_CHECK(fields.views()[k] == expected[k]);
  }

  if (line.find('"') == std::string_view::npos) {
    for (std::size_t k = 1; k <= expected.size(); ++k) {
      const std::optional<std::string_view> field = tarnlow::field_of_unquoted_text(line, static_cast<std::int64_t>(k));
      FUZZ_CHECK(field.has_value() && *field == expected[k - 1]);
    }
    FUZZ_CHECK(!tarnlow::field_of_unquoted_text(line, static_cast<std::int64_t>(expected.size()) + 1).has_value());
  }
  return 0;
}
