// One filter pass over a loaded document of 1,000,000 rows (about 100 MB), as the
// filter button runs it but without the window: each line made display text
// (converted when the file is UTF-8), split into fields, one field tested.
// Throughput is in bytes of content per second by the clock (a pass may share
// its rows with helper threads); "matches" checks the 10% share.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <memory>

#include "data/filter_cases.h"
#include "data/sample_text.h"
#include "filter/filter_operators.h"
#include "loading/text_conversion.h"
#include "table/field_list.h"
#include "table/line_reader.h"
#include "table/line_table.h"

namespace tarnlow::bench {
namespace {

constexpr std::int64_t kRows = 1'000'000;

struct LoadedDocument {
  std::shared_ptr<const ByteBuffer> content;
  LineTable lines;
};

// Made once per encoding and kept: building 100 MB of rows costs more than a pass.
const LoadedDocument& loaded_document(TextEncoding encoding) {
  static const auto load = [](TextEncoding text_encoding, std::string_view line_end) {
    auto content = std::make_shared<const ByteBuffer>(csv_text(text_encoding, line_end, kRows));
    const std::atomic<bool> stop{false};
    return LoadedDocument{content, *LineTable::split(content, line_end, stop, kRows + 1)};
  };
  static const LoadedDocument gbk = load(TextEncoding::gbk, "\r\n");
  static const LoadedDocument utf8 = load(TextEncoding::utf8, "\n");
  return encoding == TextEncoding::gbk ? gbk : utf8;
}

const FilterCase& ten_percent_case(FilterOperator op) {
  const auto cases = filter_cases();
  return *std::find_if(cases.begin(), cases.end(),
                       [op](const FilterCase& filter) { return filter.op == op && filter.percent == 10; });
}

void BM_FilterPass(benchmark::State& state, TextEncoding encoding, FilterOperator op) {
  const LoadedDocument& document = loaded_document(encoding);
  const FilterCase& filter = ten_percent_case(op);
  // The typed value reaches the filter as code-page-936 text.
  const FieldTest test(filter.op, utf8_to_ansi(filter.value));
  const std::int64_t field = filter.field_index + 1;
  std::string text;
  FieldList fields;
  std::int64_t matches = 0;
  for (auto _ : state) {
    matches = 0;
    for (std::int64_t k = 2; k <= document.lines.size(); ++k) {
      const std::string_view line = document.lines.line(k);
      if (encoding == TextEncoding::utf8) {
        text.clear();
        append_utf8_as_ansi(line, text);
      } else {
        text.assign(text_before_nul(line));
      }
      split_fields(text, fields);
      if (field <= fields.size() && test.passes(fields.field(field))) ++matches;
    }
    benchmark::DoNotOptimize(matches);
  }
  state.SetBytesProcessed(state.iterations() * document.content->length());
  state.SetItemsProcessed(state.iterations() * kRows);
  state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK_CAPTURE(BM_FilterPass, gbk_equals, TextEncoding::gbk, FilterOperator::equals)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FilterPass, gbk_contains, TextEncoding::gbk, FilterOperator::contains)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FilterPass, gbk_greater, TextEncoding::gbk, FilterOperator::greater)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FilterPass, utf8_equals, TextEncoding::utf8, FilterOperator::equals)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FilterPass, utf8_contains, TextEncoding::utf8, FilterOperator::contains)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FilterPass, utf8_greater, TextEncoding::utf8, FilterOperator::greater)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tarnlow::bench
