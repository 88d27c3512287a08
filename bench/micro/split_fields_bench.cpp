// Field splitting throughput, in bytes of line per second. Each iteration splits
// one line, cycling through 1024 different rows of the benchmark file so that
// branch prediction cannot learn a single input.

#include <benchmark/benchmark.h>

#include "data/sample_text.h"
#include "base/field_list.h"
#include "base/field_splitter.h"

namespace tarnlow::bench {
namespace {

constexpr std::size_t kLines = 1024;

enum class Quotes { without, with };
enum class Script { gbk, ascii };

// The same line with every two-byte character replaced by two ASCII letters: the
// fields keep their places and lengths.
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
  for (std::string& row : csv_rows(TextEncoding::gbk, 10 * kLines)) {
    const bool quoted = row.find('"') != std::string::npos;
    if (quoted != (quotes == Quotes::with) || lines.size() == kLines) continue;
    lines.push_back(script == Script::gbk ? std::move(row) : ascii_shaped(row));
  }
  return lines;
}

void BM_SplitFields(benchmark::State& state, Script script, Quotes quotes) {
  const std::vector<std::string> lines = lines_of(script, quotes);
  FieldList fields;
  std::size_t i = 0;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    const std::string& line = lines[i++ % lines.size()];
    split_fields(line, fields);
    benchmark::DoNotOptimize(fields.size());
    bytes += static_cast<std::int64_t>(line.size());
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK_CAPTURE(BM_SplitFields, gbk_without_quotes, Script::gbk, Quotes::without);
BENCHMARK_CAPTURE(BM_SplitFields, gbk_with_quotes, Script::gbk, Quotes::with);
BENCHMARK_CAPTURE(BM_SplitFields, ascii_without_quotes, Script::ascii, Quotes::without);
BENCHMARK_CAPTURE(BM_SplitFields, ascii_with_quotes, Script::ascii, Quotes::with);

}  // namespace
}  // namespace tarnlow::bench
