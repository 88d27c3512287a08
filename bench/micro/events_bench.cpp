#include <benchmark/benchmark.h>

#include <filesystem>

#include "front/headless/headless_toolkit.h"
#include "ui/window_operations.h"

namespace tarnlow {
namespace {

// The load, page and filter loops call process_pending_events once per line or
// row; when no time slice has passed it must cost next to nothing.
void BM_ProcessPendingEvents(benchmark::State& state) {
  HeadlessToolkit window(std::filesystem::temp_directory_path());
  install_toolkit(&window);
  constexpr int kCallsPerIteration = 10'000'000;
  for (auto _ : state) {
    for (int i = 0; i < kCallsPerIteration; ++i) process_pending_events();
  }
  state.counters["ns_per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * kCallsPerIteration,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  install_toolkit(nullptr);
}
BENCHMARK(BM_ProcessPendingEvents)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnlow
