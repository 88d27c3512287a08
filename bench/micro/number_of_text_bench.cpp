// The number of a text, as the numeric filters read every field: bytes of field
// per second, cycling through the fields of 1024 rows of the benchmark file.

#include <benchmark/benchmark.h>

#include "data/sample_text.h"
#include "filter/number_of_text.h"
#include "base/field_list.h"
#include "base/field_splitter.h"

namespace tarnlow::bench {
namespace {

constexpr std::int64_t kRows = 1024;
constexpr int kIdField = 0;
constexpr int kDateField = 2;

std::vector<std::string> fields_of_column(int field_index) {
  std::vector<std::string> texts;
  FieldList fields;
  for (const std::string& row : csv_rows(TextEncoding::gbk, kRows)) {
    split_fields(row, fields);
    texts.emplace_back(fields.field(field_index + 1));
  }
  return texts;
}

// Decimals (金额), integers (编号), texts that stop at a '-' (日期) and Chinese
// texts with no number at all (备注).
void BM_NumberOfText(benchmark::State& state, int field_index) {
  const std::vector<std::string> texts = fields_of_column(field_index);
  std::size_t i = 0;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    const std::string& text = texts[i++ % texts.size()];
    benchmark::DoNotOptimize(number_of_text(text));
    bytes += static_cast<std::int64_t>(text.size());
  }
  state.SetBytesProcessed(bytes);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_NumberOfText, decimal, kAmountField);
BENCHMARK_CAPTURE(BM_NumberOfText, integer, kIdField);
BENCHMARK_CAPTURE(BM_NumberOfText, date, kDateField);
BENCHMARK_CAPTURE(BM_NumberOfText, chinese_text, kRemarkField);

}  // namespace
}  // namespace tarnlow::bench
