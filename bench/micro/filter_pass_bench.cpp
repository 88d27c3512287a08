// One filter pass over a document of 1,000,000 rows (about 100 MB), as the filter
// button runs it but without the window and its table: the document is a file
// scanned as a load scans it, and its lines are read back through a RecordReader.
// The matcher alone also runs over the same lines held in memory, which leaves
// the reads out. Throughput is in bytes of content per second by the clock;
// "matches" checks the 10% share.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/document_file.h"
#include "base/field_list.h"
#include "base/field_splitter.h"
#include "base/numbering.h"
#include "data/filter_cases.h"
#include "data/sample_text.h"
#include "filter/condition_matcher.h"
#include "filter/filter_condition.h"
#include "filter/filter_operators.h"
#include "filter/row_matcher.h"
#include "loading/file_scan.h"

namespace tarnlow::bench {
namespace {

constexpr std::int64_t kRows = 1'000'000;
// The filter's threads read their lines a quarter megabyte at a time.
constexpr std::size_t kReadWindowBytes = std::size_t{256} << 10;

std::string_view line_end_of(TextEncoding encoding) { return encoding == TextEncoding::gbk ? "\r\n" : "\n"; }

EncodingCode encoding_code(TextEncoding encoding) {
  return encoding == TextEncoding::utf8 ? EncodingCode::utf8 : EncodingCode::ansi;
}

// The benchmark file's fields: comma-separated; no separator of it is ever a
// character's second byte.
const RecordFormat kCommaFormat{",", CharacterRule::utf8};

// The benchmark file written out and scanned. The file is removed as soon as it
// is open, so that no run leaves it behind: the open descriptor keeps its bytes.
// Nothing when it could not be made.
std::shared_ptr<const DocumentRecords> scanned_document(TextEncoding encoding) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("tarnlow-filter-bench-" + std::to_string(getpid()) + ".csv");
  {
    std::ofstream out(path, std::ios::binary);
    out << csv_text(encoding, line_end_of(encoding), kRows);
    if (!out.flush()) return nullptr;
  }
  const DocumentFile::Opened opened = DocumentFile::open(path);
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  if (opened.status != FileReadStatus::ok) return nullptr;
  FileScan scan = scan_file(opened.file, {}, [] {});
  if (scan.status != FileReadStatus::ok) return nullptr;
  return std::move(scan.records);
}

// Made once per encoding and kept: writing 100 MB of rows costs more than a pass.
const std::shared_ptr<const DocumentRecords>& document_lines(TextEncoding encoding) {
  static const auto gbk = scanned_document(TextEncoding::gbk);
  static const auto utf8 = scanned_document(TextEncoding::utf8);
  return encoding == TextEncoding::gbk ? gbk : utf8;
}

// The same document's data lines as views into one text in memory.
struct LinesInMemory {
  std::string text;
  std::vector<std::string_view> lines;
};

LinesInMemory lines_in_memory(TextEncoding encoding) {
  LinesInMemory document{csv_text(encoding, line_end_of(encoding), kRows), {}};
  const std::string_view text = document.text;
  const std::string_view line_end = line_end_of(encoding);
  // The header is no data row.
  for (std::size_t start = text.find(line_end) + line_end.size(); start < text.size();) {
    const std::size_t end = std::min(text.find(line_end, start), text.size());
    document.lines.push_back(text.substr(start, end - start));
    start = end + line_end.size();
  }
  return document;
}

const LinesInMemory& document_in_memory(TextEncoding encoding) {
  static const LinesInMemory gbk = lines_in_memory(TextEncoding::gbk);
  static const LinesInMemory utf8 = lines_in_memory(TextEncoding::utf8);
  return encoding == TextEncoding::gbk ? gbk : utf8;
}

const FilterCase& ten_percent_case(FilterOperator op) {
  const auto cases = filter_cases();
  return *std::find_if(cases.begin(), cases.end(),
                       [op](const FilterCase& filter) { return filter.op == op && filter.percent == 10; });
}

void report(benchmark::State& state, std::int64_t content_bytes, std::int64_t found) {
  state.SetBytesProcessed(state.iterations() * content_bytes);
  state.SetItemsProcessed(state.iterations() * kRows);
  state.counters["matches"] = static_cast<double>(found);
}

// Runs one pass of `matches(line)` over the data lines of the document file, read
// as the filter's threads read them.
template <typename Matches>
void run_pass_over_file(benchmark::State& state, TextEncoding encoding, Matches matches) {
  const std::shared_ptr<const DocumentRecords>& lines = document_lines(encoding);
  if (!lines) {
    state.SkipWithError("the benchmark file could not be written and scanned");
    return;
  }
  const std::int64_t rows = data_row_count(lines->count(), kFirstRecord);
  std::int64_t found = 0;
  for (auto _ : state) {
    RecordReader reader(lines, kReadWindowBytes);
    found = 0;
    for (DataRow row{1}; row.value <= rows; ++row.value) {
      if (matches(reader.record(record_of(row, kFirstRecord)))) ++found;
    }
    if (reader.status() != FileReadStatus::ok) {
      state.SkipWithError("a read of the benchmark file failed");
      return;
    }
    benchmark::DoNotOptimize(found);
  }
  report(state, static_cast<std::int64_t>(lines->file->size()), found);
}

// The plain way: every line split whole into display text, one field tested.
void BM_FilterPass(benchmark::State& state, TextEncoding encoding, FilterOperator op) {
  const FilterCase& filter = ten_percent_case(op);
  const FieldTest test(filter.op, std::string(filter.value));
  const std::int64_t field = filter.field_index + 1;
  FieldList fields;
  run_pass_over_file(state, encoding, [&](std::string_view line) {
    split_fields(line, kCommaFormat, encoding_code(encoding), FieldForm::display_text, fields);
    return field <= fields.size() && test.passes(fields.field(field));
  });
}

// The program's own matcher, which each of the filter's threads runs over its rows.
void BM_RowMatcher(benchmark::State& state, TextEncoding encoding, FilterOperator op) {
  const FilterCase& filter = ten_percent_case(op);
  const FieldTest test(filter.op, std::string(filter.value));
  RowMatcher matcher(test, filter.field_index, encoding_code(encoding), kCommaFormat);
  run_pass_over_file(state, encoding, [&](std::string_view line) { return matcher.matches(line); });
}

// The matcher on lines already in memory: what the pass costs besides its reads.
void BM_RowMatcherInMemory(benchmark::State& state, TextEncoding encoding, FilterOperator op) {
  const FilterCase& filter = ten_percent_case(op);
  const FieldTest test(filter.op, std::string(filter.value));
  RowMatcher matcher(test, filter.field_index, encoding_code(encoding), kCommaFormat);
  const LinesInMemory& document = document_in_memory(encoding);
  std::int64_t found = 0;
  for (auto _ : state) {
    found = std::count_if(document.lines.begin(), document.lines.end(),
                          [&](std::string_view line) { return matcher.matches(line); });
    benchmark::DoNotOptimize(found);
  }
  report(state, static_cast<std::int64_t>(document.text.size()), found);
}

// A condition the row matcher does not take, as the search boxes make it: every
// field, or a regular expression over the 备注 field.
FilterCondition search_condition(FilterOperator op, std::string value, FieldScope scope, ValueSyntax syntax) {
  return {.test = FieldTest(op, std::move(value)), .field_index = kRemarkField, .scope = scope, .syntax = syntax};
}

// The condition matcher, prefilter and all, on lines in memory and over the file.
void BM_SearchInMemory(benchmark::State& state, TextEncoding encoding, const FilterCondition& condition) {
  ConditionMatcher matcher(condition, encoding_code(encoding), kCommaFormat);
  const LinesInMemory& document = document_in_memory(encoding);
  std::int64_t found = 0;
  for (auto _ : state) {
    found = std::count_if(document.lines.begin(), document.lines.end(),
                          [&](std::string_view line) { return matcher.matches(line); });
    benchmark::DoNotOptimize(found);
  }
  report(state, static_cast<std::int64_t>(document.text.size()), found);
}

void BM_Search(benchmark::State& state, TextEncoding encoding, const FilterCondition& condition) {
  ConditionMatcher matcher(condition, encoding_code(encoding), kCommaFormat);
  run_pass_over_file(state, encoding, [&](std::string_view line) { return matcher.matches(line); });
}

[[maybe_unused]] const bool kSearchesRegistered = [] {
  struct Variant {
    const char* name;
    FilterCondition condition;
  };
  static const Variant kVariants[] = {
      {"every_field_contains_10pc",
       search_condition(FilterOperator::contains, "退货", FieldScope::every_field, ValueSyntax::plain_text)},
      {"every_field_contains_1pc",
       search_condition(FilterOperator::contains, "紧急", FieldScope::every_field, ValueSyntax::plain_text)},
      {"expression_alternatives_11pc", search_condition(FilterOperator::contains, "退货|紧急", FieldScope::chosen_field,
                                                        ValueSyntax::regular_expression)},
      {"expression_without_strings_25pc", search_condition(FilterOperator::contains, "[\\p{Han}]{12}",
                                                           FieldScope::chosen_field, ValueSyntax::regular_expression)},
  };
  for (const Variant& variant : kVariants) {
    for (const auto& [encoding_name, encoding] :
         {std::pair{"gbk_", TextEncoding::gbk}, {"utf8_", TextEncoding::utf8}}) {
      for (const auto& [prefix, pass] :
           {std::pair{"BM_Search/", &BM_Search}, {"BM_SearchInMemory/", &BM_SearchInMemory}}) {
        benchmark::RegisterBenchmark((std::string(prefix) + encoding_name + variant.name).c_str(), pass, encoding,
                                     variant.condition)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
      }
    }
  }
  return true;
}();

// The three passes side by side, for each encoding and operator.
[[maybe_unused]] const bool kRegistered = [] {
  struct Variant {
    const char* name;
    TextEncoding encoding;
    FilterOperator op;
  };
  constexpr Variant kVariants[] = {
      {"gbk_equals", TextEncoding::gbk, FilterOperator::equals},
      {"gbk_contains", TextEncoding::gbk, FilterOperator::contains},
      {"gbk_greater", TextEncoding::gbk, FilterOperator::greater},
      {"utf8_equals", TextEncoding::utf8, FilterOperator::equals},
      {"utf8_contains", TextEncoding::utf8, FilterOperator::contains},
      {"utf8_greater", TextEncoding::utf8, FilterOperator::greater},
  };
  const std::pair<const char*, decltype(&BM_FilterPass)> kPasses[] = {
      {"BM_FilterPass/", &BM_FilterPass},
      {"BM_RowMatcher/", &BM_RowMatcher},
      {"BM_RowMatcherInMemory/", &BM_RowMatcherInMemory},
  };
  for (const Variant& variant : kVariants) {
    for (const auto& [prefix, pass] : kPasses) {
      benchmark::RegisterBenchmark((std::string(prefix) + variant.name).c_str(), pass, variant.encoding, variant.op)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
  return true;
}();

}  // namespace
}  // namespace tarnlow::bench
