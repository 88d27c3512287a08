#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "base/document_file.h"
#include "data/sample_text.h"
#include "loading/file_scan.h"

namespace tarnlow::bench {
namespace {

// About 100 MB of the benchmark file: large enough to be read in two halves.
constexpr std::int64_t kRows = 1'000'000;

// The benchmark file written once to the temporary folder and removed at exit.
// After the first read it lies in the page cache, so the scan is timed without
// the disk.
class SampleFile {
 public:
  SampleFile(TextEncoding encoding, std::string_view line_end, std::string_view name)
      : path_(std::filesystem::temp_directory_path() /
              ("tarnlow-scan-" + std::to_string(getpid()) + "-" + std::string(name) + ".csv")) {
    const std::string text = csv_text(encoding, line_end, kRows);
    std::ofstream(path_, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  ~SampleFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The GBK file with CR LF line ends, or the UTF-8 one with LF line ends.
const SampleFile& sample_file(TextEncoding encoding) {
  static const SampleFile gbk(TextEncoding::gbk, "\r\n", "gbk");
  static const SampleFile utf8(TextEncoding::utf8, "\n", "utf8");
  return encoding == TextEncoding::gbk ? gbk : utf8;
}

// One read of the whole file as the load does it: line ends counted, UTF-8
// judged, every line start recorded. Timed by the clock, as the second half is
// read on a helper thread that the process's CPU time would hide.
void BM_ScanFile(benchmark::State& state, TextEncoding encoding) {
  const SampleFile& sample = sample_file(encoding);
  std::int64_t bytes = 0;
  for (auto _ : state) {
    const DocumentFile::Opened opened = DocumentFile::open(sample.path());
    if (opened.status != FileReadStatus::ok) {
      state.SkipWithError("the sample file cannot be opened");
      return;
    }
    const FileScan scan = scan_file(opened.file, {});
    if (scan.status != FileReadStatus::ok) {
      state.SkipWithError("the scan failed");
      return;
    }
    benchmark::DoNotOptimize(scan.records->count());
    bytes = static_cast<std::int64_t>(opened.file->size());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.SetItemsProcessed(state.iterations() * (kRows + 1));
}
BENCHMARK_CAPTURE(BM_ScanFile, gbk_crlf, TextEncoding::gbk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ScanFile, utf8_lf, TextEncoding::utf8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tarnlow::bench
