// The number of a text, as the numeric filters read every field: bytes of field
// per second, cycling through the fields of 1024 rows of the benchmark file, in
// the file's own encoding.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/field_list.h"
#include "base/field_splitter.h"
#include "data/sample_text.h"
#include "filter/number_of_text.h"

namespace tarnlow::bench {
namespace {

constexpr std::int64_t kRows = 1024;
constexpr int kIdField = 0;
constexpr int kDateField = 2;

EncodingCode encoding_code(TextEncoding encoding) {
  return encoding == TextEncoding::utf8 ? EncodingCode::utf8 : EncodingCode::ansi;
}

enum class Digits { ascii, full_width };

// A text with its ASCII characters from '!' to '~' in their full-width forms:
// A3 A1 to A3 FE in code page 936, U+FF01 to U+FF5E (EF BC 81 to EF BD 9E) in UTF-8.
std::string in_full_width(std::string_view text, TextEncoding encoding) {
  std::string wide;
  for (const char c : text) {
    if (c < '!' || c > '~') {
      wide += c;
    } else if (encoding == TextEncoding::gbk) {
      wide += {'\xA3', static_cast<char>(c + 0x80)};
    } else {
      const unsigned code_point = 0xFF01 + static_cast<unsigned>(c - '!');
      wide +=
          {'\xEF', static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)), static_cast<char>(0x80 | (code_point & 0x3F))};
    }
  }
  return wide;
}

std::vector<std::string> fields_of_column(TextEncoding encoding, int field_index, Digits digits) {
  std::vector<std::string> texts;
  FieldList fields;
  for (const std::string& row : csv_rows(encoding, kRows)) {
    split_fields(row, {",", CharacterRule::utf8}, encoding_code(encoding), FieldForm::file_bytes, fields);
    const std::string_view field = fields.field(field_index + 1);
    texts.push_back(digits == Digits::full_width ? in_full_width(field, encoding) : std::string(field));
  }
  return texts;
}

// Decimals (金额), integers (编号), texts that stop at a '-' (日期), Chinese texts
// with no number at all (备注) and decimals in full-width digits.
void BM_NumberOfText(benchmark::State& state, TextEncoding encoding, int field_index, Digits digits) {
  const std::vector<std::string> texts = fields_of_column(encoding, field_index, digits);
  std::size_t i = 0;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    const std::string& text = texts[i++ % texts.size()];
    benchmark::DoNotOptimize(number_of_text(text, encoding_code(encoding)));
    bytes += static_cast<std::int64_t>(text.size());
  }
  state.SetBytesProcessed(bytes);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_NumberOfText, gbk_decimal, TextEncoding::gbk, kAmountField, Digits::ascii);
BENCHMARK_CAPTURE(BM_NumberOfText, gbk_integer, TextEncoding::gbk, kIdField, Digits::ascii);
BENCHMARK_CAPTURE(BM_NumberOfText, gbk_date, TextEncoding::gbk, kDateField, Digits::ascii);
BENCHMARK_CAPTURE(BM_NumberOfText, gbk_chinese_text, TextEncoding::gbk, kRemarkField, Digits::ascii);
BENCHMARK_CAPTURE(BM_NumberOfText, gbk_full_width_decimal, TextEncoding::gbk, kAmountField, Digits::full_width);
BENCHMARK_CAPTURE(BM_NumberOfText, utf8_decimal, TextEncoding::utf8, kAmountField, Digits::ascii);
BENCHMARK_CAPTURE(BM_NumberOfText, utf8_chinese_text, TextEncoding::utf8, kRemarkField, Digits::ascii);
BENCHMARK_CAPTURE(BM_NumberOfText, utf8_full_width_decimal, TextEncoding::utf8, kAmountField, Digits::full_width);

}  // namespace
}  // namespace tarnlow::bench
