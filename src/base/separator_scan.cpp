#include "base/separator_scan.h"

#include <emmintrin.h>

#include <bit>

namespace tarnlow {
namespace {

// How much is scanned between two looks at the stop flag.
constexpr std::size_t kStopCheckBytes = 16 << 20;

}  // namespace

ScanOutcome collect_line_starts(std::string_view bytes, std::string_view separator, std::size_t begin, std::size_t end,
                                const std::atomic<bool>& stop, LineStarts& line_starts) {
  // Every separator is found by its last byte; the bytes before it must complete it.
  // None of the three separators can overlap itself, so each match is a separator.
  const char last = separator.back();
  const std::size_t before = separator.size() - 1;
  const char* const data = bytes.data();
  bool out_of_memory = false;
  auto take = [&](std::size_t position) {
    if (position >= before && separator.compare(0, before, bytes.substr(position - before, before)) == 0) {
      out_of_memory |= line_starts.push_back(static_cast<std::int64_t>(position + 1)) != BufferStatus::ok;
    }
  };

  const __m128i needle = _mm_set1_epi8(last);
  std::size_t position = begin;
  std::size_t next_stop_check = begin + kStopCheckBytes;
  for (; position + 16 <= end; position += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + position));
    for (auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, needle))); hits != 0;
         hits &= hits - 1) {
      take(position + static_cast<std::size_t>(std::countr_zero(hits)));
    }
    if (position >= next_stop_check) {
      if (stop) return ScanOutcome::stopped;
      if (out_of_memory) return ScanOutcome::out_of_memory;
      next_stop_check = position + kStopCheckBytes;
    }
  }
  for (; position < end; ++position) {
    if (data[position] == last) take(position);
  }
  return out_of_memory ? ScanOutcome::out_of_memory : ScanOutcome::complete;
}

}  // namespace tarnlow
