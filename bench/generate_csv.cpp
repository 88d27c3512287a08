// Writes the deterministic CSV file the end-to-end benchmarks load, and beside it
// a manifest (JSON) of what the file holds: its size, its rows and, for every filter
// case, the rows it matches and the bytes of their lines.
//
//   tarnlow-generate-csv --rows N [--encoding gbk|utf8|utf8-bom]
//                        [--endings crlf|lf|cr|mixed] [--mix CRLF,LF,CR]
//                        [--quoting some|every|line-breaks|none]
//                        [--seed S] [--manifest PATH] OUTPUT
//
// --mix gives the percentages of each line end for --endings mixed (default 60,30,10).
// --quoting says how the 地址 field is quoted (see Quoting in data/csv_rows.h): in
// 30% of the rows (some, the default), in every row, in every row with a line
// break in the quotes of every tenth (line-breaks), or never (none: the file holds
// no double quote).
// The same seed makes the same rows whatever the encoding and line ends.

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/csv_rows.h"
#include "data/filter_cases.h"
#include "data/split_mix.h"

namespace tarnlow::bench {
namespace {

// rows stays -1 unless --rows is given, and parse_options rejects that.
struct Options {
  std::int64_t rows = -1;
  std::string encoding = "gbk";
  std::string endings = "crlf";
  std::string quoting = "some";
  std::array<int, 3> mix{60, 30, 10};  // percent CR LF, LF, CR
  std::uint64_t seed = 1;
  std::string manifest;
  std::string output;
};

// Succeeds only if from_chars consumed the whole text without error, so "12x", "" and out-of-range
// values fail.
template <typename Number>
bool parse_number(std::string_view text, Number& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size();
}

// Reads exactly three non-negative integers summing to 100. The first two must end at a comma, and
// the third takes the rest. "60,30" fails because 30 has no comma after it. "60,30,10,5" fails
// because "10,5" is not a whole number.
bool parse_mix(std::string_view text, std::array<int, 3>& mix) {
  for (std::size_t i = 0; i < mix.size(); ++i) {
    const std::size_t comma = i + 1 < mix.size() ? text.find(',') : text.size();
    if (comma == std::string_view::npos || !parse_number(text.substr(0, comma), mix[i]) || mix[i] < 0) return false;
    // After the third number comma equals size, and min keeps the removal inside the text.
    text.remove_prefix(std::min(comma + 1, text.size()));
  }
  return mix[0] + mix[1] + mix[2] == 100;
}

// Returns nullopt on an unknown flag, a flag without its value, a second positional argument or a
// bad number. The names given to --encoding, --endings and --quoting are checked only after the
// loop.
std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // A flag given as the last argument has no value. It then falls through to the final else and
    // fails.
    const bool has_value = i + 1 < argc;
    if (argument == "--rows" && has_value) {
      if (!parse_number(std::string_view(argv[++i]), options.rows) || options.rows < 0) return std::nullopt;
    } else if (argument == "--encoding" && has_value) {
      options.encoding = argv[++i];
    } else if (argument == "--endings" && has_value) {
      options.endings = argv[++i];
    } else if (argument == "--quoting" && has_value) {
      options.quoting = argv[++i];
    } else if (argument == "--mix" && has_value) {
      if (!parse_mix(argv[++i], options.mix)) return std::nullopt;
    } else if (argument == "--seed" && has_value) {
      if (!parse_number(std::string_view(argv[++i]), options.seed)) return std::nullopt;
    } else if (argument == "--manifest" && has_value) {
      options.manifest = argv[++i];
    } else if (!argument.starts_with("--") && options.output.empty()) {
      options.output = argument;
    } else {
      return std::nullopt;
    }
  }
  const bool known_encoding = options.encoding == "gbk" || options.encoding == "utf8" || options.encoding == "utf8-bom";
  const bool known_endings =
      options.endings == "crlf" || options.endings == "lf" || options.endings == "cr" || options.endings == "mixed";
  const bool known_quoting = options.quoting == "some" || options.quoting == "every" ||
                             options.quoting == "line-breaks" || options.quoting == "none";
  if (options.rows < 0 || options.output.empty() || !known_encoding || !known_endings || !known_quoting) {
    return std::nullopt;
  }
  // Fixed endings replace any --mix, so LineEndPicker always picks the one end; --mix counts only
  // for mixed.
  if (options.endings == "crlf") options.mix = {100, 0, 0};
  if (options.endings == "lf") options.mix = {0, 100, 0};
  if (options.endings == "cr") options.mix = {0, 0, 100};
  return options;
}

// Picks each line's end. Its own generator keeps the rows the same whatever the
// line ends are.
class LineEndPicker {
 public:
  // The row seed is xored with a constant, giving this picker its own stream and leaving the rows'
  // draws untouched.
  explicit LineEndPicker(const Options& options) : random_(options.seed ^ 0x6c696e65656e6473), mix_(options.mix) {}

  std::string_view next() {
    const int roll = static_cast<int>(random_.below(100));
    // With mix 60,30,10, rolls 0 to 59 give CR LF, 60 to 89 give LF and 90 to 99 give CR.
    return roll < mix_[0] ? "\r\n" : roll < mix_[0] + mix_[1] ? "\n" : "\r";
  }

 private:
  SplitMix random_;
  std::array<int, 3> mix_;
};

// Splits the UTF-8 header at commas whatever the file's encoding, so the manifest's field names
// are valid JSON strings. Seed 0 is enough because header() makes no draws.
std::vector<std::string> header_fields() {
  std::vector<std::string> fields;
  const std::string header_line = RowMaker(TextEncoding::utf8, 0).header();
  std::string_view header = header_line;
  for (std::size_t comma; (comma = header.find(',')) != std::string_view::npos; header.remove_prefix(comma + 1)) {
    fields.emplace_back(header.substr(0, comma));
  }
  fields.emplace_back(header);
  return fields;
}

// Relies on counters being built in search_cases() order, index for index.
nlohmann::json searches_of(const std::vector<std::string>& fields, const std::vector<MatchCounter>& counters) {
  nlohmann::json searches = nlohmann::json::array();
  for (std::size_t i = 0; i < counters.size(); ++i) {
    const SearchCase& search = search_cases()[i];
    nlohmann::json within = nullptr;
    // within stays JSON null for a search over the whole file. Otherwise it describes the filter
    // case whose result is narrowed.
    if (search.within >= 0) {
      const FilterCase& filter = filter_cases()[static_cast<std::size_t>(search.within)];
      within = {{"operator", operator_text(filter.op)},
                {"operator_item", operator_item(filter.op)},
                {"field_item", filter.field_index},
                {"value", filter.value}};
    }
    searches.push_back({{"kind", search.kind},
                        {"operator", operator_text(search.op)},
                        {"operator_item", operator_item(search.op)},
                        {"field", fields[static_cast<std::size_t>(search.field_index)]},
                        {"field_item", search.field_index},
                        {"value", search.value},
                        {"every_field", search.every_field},
                        {"regular_expression", search.regular_expression},
                        {"within", std::move(within)},
                        {"grep_options", search.grep_options},
                        {"grep_pattern", search.grep_pattern},
                        {"matching_rows", counters[i].rows()}});
  }
  return searches;
}

nlohmann::json manifest_of(const Options& options, std::int64_t bytes, const std::vector<MatchCounter>& counters,
                           const std::vector<MatchCounter>& search_counters) {
  const std::vector<std::string> fields = header_fields();
  nlohmann::json filters = nlohmann::json::array();
  for (std::size_t i = 0; i < counters.size(); ++i) {
    const FilterCase& filter = filter_cases()[i];
    filters.push_back({{"operator", operator_text(filter.op)},
                       {"operator_item", operator_item(filter.op)},
                       {"field", fields[static_cast<std::size_t>(filter.field_index)]},
                       {"field_item", filter.field_index},
                       {"value", filter.value},
                       {"percent", filter.percent},
                       {"matching_rows", counters[i].rows()},
                       {"matching_line_bytes", counters[i].line_bytes()}});
  }
  // lines adds the header row. bytes is everything written, the BOM and line ends included.
  return {{"rows", options.rows},
          {"lines", options.rows + 1},
          {"bytes", bytes},
          {"encoding", options.encoding},
          {"endings", options.endings},
          {"mix", options.mix},
          {"seed", options.seed},
          {"quoting", options.quoting},
          {"fields", fields},
          {"filters", std::move(filters)},
          {"searches", searches_of(fields, search_counters)}};
}

// Rows are gathered in an 8 MiB chunk that is written when it fills, so memory stays bounded for
// any row count.
int generate(const Options& options) {
  std::FILE* file = std::fopen(options.output.c_str(), "wb");
  if (file == nullptr) {
    std::perror(options.output.c_str());
    return 1;
  }
  constexpr std::size_t kChunkBytes = std::size_t{8} << 20;
  std::string chunk;
  // The extra 4096 bytes allow for the overshoot: a flush comes only after a row and its line end
  // push the chunk past the limit.
  chunk.reserve(kChunkBytes + 4096);
  std::int64_t bytes = 0;
  bool written = true;
  auto flush = [&] {
    // After the first short write, later flushes skip fwrite through the short circuit, though
    // bytes still adds their sizes.
    written = written && std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
    bytes += static_cast<std::int64_t>(chunk.size());
    chunk.clear();
  };

  // utf8-bom makes UTF-8 rows; it differs only by the leading bytes written below.
  const TextEncoding encoding = options.encoding == "gbk" ? TextEncoding::gbk : TextEncoding::utf8;
  const Quoting quoting = options.quoting == "every"         ? Quoting::every
                          : options.quoting == "line-breaks" ? Quoting::line_breaks
                          : options.quoting == "none"        ? Quoting::none
                                                             : Quoting::some;
  RowMaker rows(encoding, options.seed, quoting);
  LineEndPicker line_ends(options);
  std::vector<MatchCounter> counters;
  for (const FilterCase& filter : filter_cases()) counters.emplace_back(filter);
  std::vector<MatchCounter> search_counters;
  for (const SearchCase& search : search_cases()) search_counters.emplace_back(search);

  // The UTF-8 byte-order mark goes before the header, so it counts in bytes but in no row's
  // line_bytes.
  if (options.encoding == "utf8-bom") chunk += "\xef\xbb\xbf";
  chunk += rows.header();
  chunk += line_ends.next();
  for (std::int64_t row = 0; row < options.rows; ++row) {
    const std::size_t line_start = chunk.size();
    const RowFacts facts = rows.append_row(chunk);
    // Measured before the line end is appended, so a row's matching_line_bytes is the same
    // whatever the line ends.
    const auto line_bytes = static_cast<std::int64_t>(chunk.size() - line_start);
    for (MatchCounter& counter : counters) counter.add(facts, line_bytes);
    for (MatchCounter& counter : search_counters) counter.add(facts, line_bytes);
    chunk += line_ends.next();
    if (chunk.size() >= kChunkBytes) flush();
  }
  // Writes whatever is left, even an empty chunk.
  flush();
  // fclose is checked as well, since buffered data can fail to reach the file only at close.
  written = std::fclose(file) == 0 && written;
  if (!written) {
    std::cerr << "tarnlow-generate-csv: could not write " << options.output << '\n';
    return 1;
  }

  // The manifest is written only once the CSV succeeded, and an empty path skips it.
  if (!options.manifest.empty()) {
    std::ofstream manifest(options.manifest);
    manifest << manifest_of(options, bytes, counters, search_counters).dump(2) << '\n';
    // Checked after writing, so a failed open and a failed write both report here.
    if (!manifest) {
      std::cerr << "tarnlow-generate-csv: could not write " << options.manifest << '\n';
      return 1;
    }
  }
  return 0;
}

}  // namespace
}  // namespace tarnlow::bench

// Exits with 2 for bad arguments, 1 for a write failure and 0 on success.
int main(int argc, char** argv) {
  const std::optional<tarnlow::bench::Options> options = tarnlow::bench::parse_options(argc, argv);
  if (!options) {
    std::cerr << "usage: tarnlow-generate-csv --rows N [--encoding gbk|utf8|utf8-bom] "
                 "[--endings crlf|lf|cr|mixed] [--mix CRLF,LF,CR] [--quoting some|every|line-breaks|none] "
                 "[--seed S] [--manifest PATH] OUTPUT\n";
    return 2;
  }
  return tarnlow::bench::generate(*options);
}
