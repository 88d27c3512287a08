#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/document_file.h"
#include "data/sample_text.h"
#include "loading/file_scan.h"
#include "loading/record_blocks.h"
#include "loading/separator_choice.h"

namespace tarnlow::bench {
namespace {

// About 100 MB of the benchmark file: large enough to be read in two halves.
constexpr std::int64_t kRows = 1'000'000;

// The benchmark file written once to the temporary folder and removed at exit.
// After the first read it lies in the page cache, so the scan is timed without
// the disk.
class SampleFile {
 public:
  SampleFile(TextEncoding encoding, std::string_view line_end, Quoting quoting, std::string_view name)
      : path_(std::filesystem::temp_directory_path() /
              ("tarnlow-scan-" + std::to_string(getpid()) + "-" + std::string(name) + ".csv")) {
    const std::string text = csv_text(encoding, line_end, kRows, quoting);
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

// The GBK file with CR LF line ends, or the UTF-8 one with LF line ends, quoted as
// asked. Each is written the first time it is asked for.
const SampleFile& sample_file(TextEncoding encoding, Quoting quoting) {
  static std::map<std::pair<TextEncoding, Quoting>, std::unique_ptr<SampleFile>> files;
  std::unique_ptr<SampleFile>& file = files[{encoding, quoting}];
  if (!file) {
    const std::string name =
        (encoding == TextEncoding::gbk ? "gbk-" : "utf8-") + std::to_string(static_cast<int>(quoting));
    file = std::make_unique<SampleFile>(encoding, encoding == TextEncoding::gbk ? "\r\n" : "\n", quoting, name);
  }
  return *file;
}

// One read of the whole file as the load does it: line ends counted, UTF-8
// judged, the separator chosen among four, every record start recorded. Timed by
// the clock, as the second half is read on a helper thread that the process's CPU
// time would hide.
void BM_ScanFile(benchmark::State& state, TextEncoding encoding, Quoting quoting) {
  const SampleFile& sample = sample_file(encoding, quoting);
  std::int64_t bytes = 0;
  for (auto _ : state) {
    const DocumentFile::Opened opened = DocumentFile::open(sample.path());
    if (opened.status != FileReadStatus::ok) {
      state.SkipWithError("the sample file cannot be opened");
      return;
    }
    const FileScan scan = scan_file(opened.file, {}, {});
    if (scan.status != FileReadStatus::ok || scan.records->count() != kRows + 1) {
      state.SkipWithError("the scan failed");
      return;
    }
    benchmark::DoNotOptimize(scan.records->count());
    bytes = static_cast<std::int64_t>(opened.file->size());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.SetItemsProcessed(state.iterations() * (kRows + 1));
}

// The record reader alone on text in memory, as one half of a scan runs it: the
// candidate separators' runs, one of them recording where records start.
void BM_ReadBlocks(benchmark::State& state, TextEncoding encoding, Quoting quoting) {
  const std::string text = csv_text(encoding, encoding == TextEncoding::gbk ? "\r\n" : "\n", kRows / 10, quoting);
  std::int64_t records = 0;
  for (auto _ : state) {
    std::vector<std::unique_ptr<RecordRun>> runs;
    std::vector<RecordRun*> pointers;
    for (const std::string_view separator : kCandidateSeparators) {
      runs.push_back(std::make_unique<RecordRun>(RecordFormat{std::string(separator), CharacterRule::utf8}));
    }
    runs.push_back(std::make_unique<RecordRun>(RecordFormat{"|", CharacterRule::code_page_936}));
    runs.front()->starts = std::make_unique<RecordIndex>();
    for (const auto& run : runs) pointers.push_back(run.get());
    constexpr std::size_t kSlice = std::size_t{4} << 20;
    for (std::size_t offset = 0; offset < text.size(); offset += kSlice) {
      const std::size_t size = std::min(kSlice, text.size() - offset);
      read_blocks({.bytes = std::string_view(text).substr(offset, size + 4), .size = size, .offset = offset}, pointers);
    }
    records = runs.front()->starts->size();
    benchmark::DoNotOptimize(records);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.SetItemsProcessed(state.iterations() * records);
}

[[maybe_unused]] const bool kRegistered = [] {
  const std::pair<const char*, TextEncoding> kEncodings[] = {{"gbk_crlf", TextEncoding::gbk},
                                                             {"utf8_lf", TextEncoding::utf8}};
  // clang-format off
  const std::pair<const char*, Quoting> kQuotings[] = {
      {"quotes_in_30_percent", Quoting::some}, {"quotes_in_every_row", Quoting::every},
      {"line_breaks_in_quotes", Quoting::line_breaks}, {"no_quotes", Quoting::none}};
  // clang-format on
  for (const auto& [encoding_name, encoding] : kEncodings) {
    for (const auto& [quoting_name, quoting] : kQuotings) {
      const std::string suffix = std::string(encoding_name) + "/" + quoting_name;
      benchmark::RegisterBenchmark(("BM_ScanFile/" + suffix).c_str(), BM_ScanFile, encoding, quoting)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
      benchmark::RegisterBenchmark(("BM_ReadBlocks/" + suffix).c_str(), BM_ReadBlocks, encoding, quoting)
          ->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace
}  // namespace tarnlow::bench
