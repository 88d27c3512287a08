#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/huge_array.h"

namespace tarnlow {

// Offsets of the lines' first bytes; ten million lines take 80 MB.
using LineStarts = HugeArray<std::int64_t>;

enum class ScanOutcome { complete, stopped, out_of_memory };

// Appends to `line_starts` the offset just past every separator (CR LF, LF or CR)
// whose last byte lies in bytes[begin, end), in order. Ends part-way once `stop`
// is set or memory runs out.
ScanOutcome collect_line_starts(std::string_view bytes, std::string_view separator, std::size_t begin, std::size_t end,
                                const std::atomic<bool>& stop, LineStarts& line_starts);

}  // namespace tarnlow
