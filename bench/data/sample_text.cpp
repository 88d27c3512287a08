/*
 * Builds benchmark text in memory with one fixed seed. csv_rows uses default quoting, so its lines
 * equal the first rows of csv_text with Quoting::some.
 */
#include "data/sample_text.h"

namespace tarnlow::bench {
namespace {

constexpr std::uint64_t kSeed = 1;

}  // namespace

std::string csv_text(TextEncoding encoding, std::string_view line_end, std::int64_t rows, Quoting quoting) {
  RowMaker maker(encoding, kSeed, quoting);
  std::string text = maker.header();
  text += line_end;
  for (std::int64_t row = 0; row < rows; ++row) {
    maker.append_row(text);
    text += line_end;
  }
  return text;
}

std::vector<std::string> csv_rows(TextEncoding encoding, std::int64_t rows) {
  RowMaker maker(encoding, kSeed);
  std::vector<std::string> lines(static_cast<std::size_t>(rows));
  for (std::string& line : lines) maker.append_row(line);
  return lines;
}

}  // namespace tarnlow::bench
