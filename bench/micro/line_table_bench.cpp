#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

#include "data/sample_text.h"
#include "base/byte_buffer.h"
#include "base/line_table.h"

namespace tarnlow::bench {
namespace {

// About 100 MB of the benchmark file, as the load leaves it: normalised, in one
// shared buffer.
constexpr std::int64_t kRows = 1'000'000;

std::shared_ptr<const ByteBuffer> shared_content(TextEncoding encoding, std::string_view line_end) {
  return std::make_shared<const ByteBuffer>(csv_text(encoding, line_end, kRows));
}

// The background load's split of the whole content into lines, given the exact
// line count as the load gives it. Timed by the clock, as the split may use
// helper threads that the process's CPU time would hide.
void BM_SplitIntoLines(benchmark::State& state, TextEncoding encoding, std::string_view line_end) {
  const std::shared_ptr<const ByteBuffer> content = shared_content(encoding, line_end);
  const std::atomic<bool> stop{false};
  for (auto _ : state) {
    const LineTable::Split split = LineTable::split(content, line_end, stop, kRows + 1);
    benchmark::DoNotOptimize(split.lines.size());
  }
  state.SetBytesProcessed(state.iterations() * content->length());
  state.SetItemsProcessed(state.iterations() * (kRows + 1));
}
BENCHMARK_CAPTURE(BM_SplitIntoLines, gbk_crlf, TextEncoding::gbk, "\r\n")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SplitIntoLines, utf8_lf, TextEncoding::utf8, "\n")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace tarnlow::bench
