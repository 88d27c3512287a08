#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "base/record_index.h"
#include "loading/line_endings.h"
#include "loading/record_blocks.h"

namespace tarnlow {
namespace {

constexpr std::size_t kContentBytes = std::size_t{100} << 20;
// The slice the scan of a file reads at a time.
constexpr std::size_t kReadSlice = std::size_t{4} << 20;

// A typical mixed file: lines of about 100 bytes, 60% ending in CR LF and 40% in
// a lone LF.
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

// Counting as the scan does it: slice by slice, while the file is read.
void BM_CountLineEnds(benchmark::State& state) {
  const std::string_view content = mixed_content();
  for (auto _ : state) {
    LineEndCounter counter;
    for (std::size_t offset = 0; offset < content.size(); offset += kReadSlice) {
      counter.feed(content.substr(offset, kReadSlice));
    }
    benchmark::DoNotOptimize(counter.counts());
  }
  set_throughput(state, content.size());
}
BENCHMARK(BM_CountLineEnds)->Unit(benchmark::kMillisecond);

// Recording every record start as the scan does it, into an index that grows as
// the records come (about a million of them): the content holds no quote, so its
// records are its lines.
void BM_FindRecordStarts(benchmark::State& state) {
  const std::string_view content = mixed_content();
  for (auto _ : state) {
    RecordRun run(RecordFormat{",", CharacterRule::utf8});
    run.starts = std::make_unique<RecordIndex>();
    RecordRun* const runs[] = {&run};
    for (std::size_t offset = 0; offset < content.size(); offset += kReadSlice) {
      const std::size_t size = std::min(kReadSlice, content.size() - offset);
      read_blocks({.bytes = content.substr(offset, size + 1), .size = size, .offset = offset, .lone_crs = false}, runs);
    }
    if (run.out_of_memory) state.SkipWithError("out of memory");
    benchmark::DoNotOptimize(run.starts->size());
  }
  set_throughput(state, content.size());
}
BENCHMARK(BM_FindRecordStarts)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnlow
