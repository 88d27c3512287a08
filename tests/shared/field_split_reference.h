#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/encoding_code.h"

namespace tarnlow::reference {

// The bytes of one field between its quotes and cuts, in order.
using FieldRuns = std::vector<std::string_view>;

// The splitting rule read plainly, for UTF-8 and code page 936: a line ends at its
// first NUL byte; quotes at character starts pair up in order, a comma at a
// character start between a pair is protected, every other comma cuts, every
// quote goes, and a cutting comma as the last byte starts no further field. In
// code page 936 a byte from 0x80 up takes the byte after it into its character;
// in UTF-8 a quote or a comma is always a character of its own.
inline std::vector<FieldRuns> field_runs(std::string_view line, EncodingCode encoding) {
  line = line.substr(0, line.find('\0'));
  std::vector<bool> starts(line.size(), encoding != EncodingCode::ansi);
  if (encoding == EncodingCode::ansi) {
    for (std::size_t i = 0; i < line.size(); i += static_cast<unsigned char>(line[i]) >= 0x80 ? 2 : 1) starts[i] = true;
  }
  std::vector<std::size_t> quotes;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (starts[i] && line[i] == '"') quotes.push_back(i);
  }
  std::vector<bool> protected_comma(line.size(), false);
  for (std::size_t pair = 0; pair + 1 < quotes.size(); pair += 2) {
    for (std::size_t i = quotes[pair] + 1; i < quotes[pair + 1]; ++i) {
      if (starts[i] && line[i] == ',') protected_comma[i] = true;
    }
  }

  std::vector<FieldRuns> fields(1);
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const bool cut = line[i] == ',' && !protected_comma[i];
    if (line[i] != '"' && !cut) continue;
    fields.back().push_back(line.substr(run_start, i - run_start));
    run_start = i + 1;
    if (cut && i + 1 < line.size()) fields.emplace_back();
  }
  fields.back().push_back(line.substr(run_start));
  return fields;
}

// The file's bytes of each field: its runs joined.
inline std::vector<std::string> field_bytes(std::string_view line, EncodingCode encoding) {
  std::vector<std::string> fields;
  for (const FieldRuns& runs : field_runs(line, encoding)) {
    std::string& field = fields.emplace_back();
    for (const std::string_view run : runs) field += run;
  }
  return fields;
}

}  // namespace tarnlow::reference
