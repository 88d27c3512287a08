// One filter pass over a loaded document of 1,000,000 rows (about 100 MB), as the
// filter button runs it but without the window and its table. Throughput is in
// bytes of content per second by the clock; "matches" checks the 10% share.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include "data/filter_cases.h"
#include "data/sample_text.h"
#include "filter/filter_operators.h"
#include "filter/row_matcher.h"
#include "loading/encoding_detection.h"
#include "base/text_conversion.h"
#include "base/field_list.h"
#include "base/field_splitter.h"
#include "base/line_table.h"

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
    return LoadedDocument{content, LineTable::split(content, line_end, stop, kRows + 1).lines};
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

// Runs one pass of `matches(line)` over the data lines of the loaded document.
template <typename Matches>
void run_pass(benchmark::State& state, const LoadedDocument& document, Matches matches) {
  std::int64_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (DataRow row{1}; line_of(row).value <= document.lines.size(); ++row.value) {
      if (matches(document.lines.line(line_of(row)))) ++found;
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(state.iterations() * document.content->length());
  state.SetItemsProcessed(state.iterations() * kRows);
  state.counters["matches"] = static_cast<double>(found);
}

// The kernels composed as a plain pass would: the whole line made display text,
// split into every field, one field tested.
void BM_FilterPass(benchmark::State& state, TextEncoding encoding, FilterOperator op) {
  const FilterCase& filter = ten_percent_case(op);
  // The typed value reaches the filter as code-page-936 text.
  const FieldTest test(filter.op, utf8_to_ansi(filter.value));
  const std::int64_t field = filter.field_index + 1;
  std::string text;
  FieldList fields;
  run_pass(state, loaded_document(encoding), [&](std::string_view line) {
    if (encoding == TextEncoding::utf8) {
      text.clear();
      append_utf8_as_ansi(line, text);
    } else {
      text.assign(text_before_nul(line));
    }
    split_fields(text, fields);
    return field <= fields.size() && test.passes(fields.field(field));
  });
}

// The program's own matcher, which the filter's threads each run over their rows.
void BM_RowMatcher(benchmark::State& state, TextEncoding encoding, FilterOperator op) {
  const FilterCase& filter = ten_percent_case(op);
  const FieldTest test(filter.op, utf8_to_ansi(filter.value));
  RowMatcher matcher(test, filter.field_index,
                     encoding == TextEncoding::utf8 ? EncodingCode::utf8 : EncodingCode::ansi);
  run_pass(state, loaded_document(encoding), [&](std::string_view line) { return matcher.matches(line); });
}

// Both passes side by side, for each encoding and operator.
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
  const std::pair<const char*, decltype(&BM_FilterPass)> kPasses[] = {{"BM_FilterPass/", &BM_FilterPass},
                                                                     {"BM_RowMatcher/", &BM_RowMatcher}};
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
