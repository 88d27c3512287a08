// Field splitting throughput, in bytes of line per second. Each iteration splits
// one line, cycling through 1024 different rows of the benchmark file so that
// branch prediction cannot learn a single input; a split keeps either the file's
// bytes (the export) or the display text (the table and the filter).

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "base/field_list.h"
#include "base/field_splitter.h"
#include "data/sample_text.h"

namespace tarnlow::bench {
namespace {

constexpr std::size_t kLines = 1024;

enum class Quotes { without, with };
enum class Script { gbk, utf8, ascii };

// The same GBK line with every two-byte character replaced by two ASCII letters:
// the fields keep their places and lengths.
std::string ascii_shaped(std::string_view gbk_line) {
  std::string ascii;
  for (std::size_t i = 0; i < gbk_line.size(); ++i) {
    if (static_cast<unsigned char>(gbk_line[i]) >= 0x80) {
      ascii += "zh";
      ++i;
    } else {
      ascii += gbk_line[i];
    }
  }
  return ascii;
}

// Rows whose 地址 field is quoted (it holds a comma) or not.
std::vector<std::string> lines_of(Script script, Quotes quotes) {
  std::vector<std::string> lines;
  const TextEncoding encoding = script == Script::utf8 ? TextEncoding::utf8 : TextEncoding::gbk;
  for (std::string& row : csv_rows(encoding, 10 * kLines)) {
    const bool quoted = row.find('"') != std::string::npos;
    if (quoted != (quotes == Quotes::with) || lines.size() == kLines) continue;
    lines.push_back(script == Script::ascii ? ascii_shaped(row) : std::move(row));
  }
  return lines;
}

void BM_SplitFields(benchmark::State& state, Script script, Quotes quotes, FieldForm form) {
  const std::vector<std::string> lines = lines_of(script, quotes);
  const EncodingCode encoding = script == Script::utf8 ? EncodingCode::utf8 : EncodingCode::ansi;
  FieldList fields;
  std::size_t i = 0;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    const std::string& line = lines[i++ % lines.size()];
    split_fields(line, {",", character_rule_of(encoding)}, encoding, form, fields);
    benchmark::DoNotOptimize(fields.size());
    bytes += static_cast<std::int64_t>(line.size());
  }
  state.SetBytesProcessed(bytes);
}

[[maybe_unused]] const bool kRegistered = [] {
  const std::pair<const char*, Script> kScripts[] = {
      {"gbk", Script::gbk}, {"utf8", Script::utf8}, {"ascii", Script::ascii}};
  const std::pair<const char*, Quotes> kQuotes[] = {{"without_quotes", Quotes::without}, {"with_quotes", Quotes::with}};
  const std::pair<const char*, FieldForm> kForms[] = {{"file_bytes", FieldForm::file_bytes},
                                                      {"display_text", FieldForm::display_text}};
  for (const auto& [script_name, script] : kScripts) {
    for (const auto& [quotes_name, quotes] : kQuotes) {
      for (const auto& [form_name, form] : kForms) {
        const std::string name = std::string("BM_SplitFields/") + script_name + "_" + quotes_name + "/" + form_name;
        benchmark::RegisterBenchmark(name.c_str(), BM_SplitFields, script, quotes, form);
      }
    }
  }
  return true;
}();

}  // namespace
}  // namespace tarnlow::bench
