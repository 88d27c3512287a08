#include "base/separator_scan.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/sse2_kernels.h"

namespace tarnlow {
namespace {

// How much is scanned between two looks at the stop flag.
constexpr std::size_t kStopCheckBytes = 16 << 20;

// Calls take(position) for every byte equal to `wanted` in data[begin, end), in order.
template <typename Take>
void for_each_byte_equal(const char* data, char wanted, std::size_t begin, std::size_t end, Take take) {
  std::size_t position = begin;
#if defined(TARNLOW_SSE2_KERNELS)
  const __m128i needle = _mm_set1_epi8(wanted);
  for (; position + 16 <= end; position += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + position));
    for (auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, needle))); hits != 0;
         hits &= hits - 1) {
      take(position + static_cast<std::size_t>(std::countr_zero(hits)));
    }
  }
#endif
  // The plain path, and the SSE2 path's last bytes short of a block. glibc's
  // memchr is vectorised on ARM64 as on x86-64.
  while (position < end) {
    const void* hit = std::memchr(data + position, wanted, end - position);
    if (hit == nullptr) return;
    position = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
    take(position);
    ++position;
  }
}

}  // namespace

ScanOutcome collect_line_starts(std::string_view bytes, std::string_view separator, std::size_t begin, std::size_t end,
                                const std::atomic<bool>& stop, LineStarts& line_starts) {
  // Every separator is found by its last byte; the bytes before it must complete it.
  // None of the three separators can overlap itself, so each match is a separator.
  const char last = separator.back();
  const std::size_t before = separator.size() - 1;
  bool out_of_memory = false;
  auto take = [&](std::size_t position) {
    if (position >= before && separator.compare(0, before, bytes.substr(position - before, before)) == 0) {
      out_of_memory |= line_starts.push_back(static_cast<std::int64_t>(position + 1)) != BufferStatus::ok;
    }
  };
  for (std::size_t slice = begin; slice < end; slice += kStopCheckBytes) {
    if (slice > begin && stop) return ScanOutcome::stopped;
    if (out_of_memory) return ScanOutcome::out_of_memory;
    for_each_byte_equal(bytes.data(), last, slice, std::min(end, slice + kStopCheckBytes), take);
  }
  return out_of_memory ? ScanOutcome::out_of_memory : ScanOutcome::complete;
}

}  // namespace tarnlow
