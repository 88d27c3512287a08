#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "base/byte_buffer.h"
#include "loading/line_endings.h"

namespace tarnlow {
namespace {

constexpr std::size_t kContentBytes = std::size_t{100} << 20;
constexpr std::size_t kReadSlice = std::size_t{8} << 20;

// A typical mixed file: lines of about 100 bytes, 60% ending in CR LF and 40% in
// a lone LF, so CR LF wins and every lone LF has to grow.
const std::string& mixed_content() {
  static const std::string content = [] {
    std::mt19937 generator(42);
    std::uniform_int_distribution<std::size_t> line_length(60, 140);
    std::bernoulli_distribution crlf(0.6);
    std::string bytes;
    bytes.reserve(kContentBytes + 256);
    while (bytes.size() < kContentBytes) {
      bytes.append(line_length(generator), 'x');
      bytes += crlf(generator) ? "\r\n" : "\n";
    }
    return bytes;
  }();
  return content;
}

void set_throughput(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

// Counting as the load does it: slice by slice, while the file is read.
void BM_CountLineEnds(benchmark::State& state) {
  const std::string_view content = mixed_content();
  for (auto _ : state) {
    LineEndCounter counter;
    for (std::size_t offset = 0; offset < content.size(); offset += kReadSlice) {
      counter.feed(content.substr(offset, kReadSlice));
    }
    benchmark::DoNotOptimize(counter.finish());
  }
  set_throughput(state, content.size());
}
BENCHMARK(BM_CountLineEnds)->Unit(benchmark::kMillisecond);

// The whole line-end step of a load: count, choose, rewrite. Arg 0 lets the
// majority choose (CR LF, the growing pass); arg 1 forces LF (the shrinking pass).
void BM_AnalyseAndNormalise(benchmark::State& state) {
  const std::string& raw = mixed_content();
  const bool force_lf = state.range(0) == 1;
  ByteBuffer content;
  for (auto _ : state) {
    state.PauseTiming();
    // Built like a loaded file: room for the content plus one growth step only.
    // The previous copy is released here too, outside the timing.
    content = ByteBuffer(raw);
    state.ResumeTiming();
    LineEndCounter counter;
    counter.feed(content.view());
    const LineEndCounts counts = counter.finish();
    const LineEnd chosen = force_lf ? LineEnd::lf : choose_line_end(counts, counter.raw_line_count());
    if (normalise_line_ends(content, chosen, counts) != BufferStatus::ok) state.SkipWithError("out of memory");
    benchmark::DoNotOptimize(content.data());
  }
  set_throughput(state, raw.size());
}
BENCHMARK(BM_AnalyseAndNormalise)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnlow
