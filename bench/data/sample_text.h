#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/csv_rows.h"

namespace tarnlow::bench {

// The benchmark file's text in memory, for the micro-benchmarks: the header and
// `rows` data rows, every record ending with `line_end`.
std::string csv_text(TextEncoding encoding, std::string_view line_end, std::int64_t rows,
                     Quoting quoting = Quoting::some);

// The first `rows` data rows of that file, each without its line end.
std::vector<std::string> csv_rows(TextEncoding encoding, std::int64_t rows);

}  // namespace tarnlow::bench
