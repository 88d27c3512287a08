#include "loading/line_starts.h"

#include <bit>
#include <cstring>

#include "base/sse2_kernels.h"

namespace tarnlow {

LineStartCollector::LineStartCollector(RecordIndex& starts, std::uint64_t slice_offset,
                                       std::optional<std::uint64_t> first_line)
    : starts_(starts), offset_(slice_offset) {
  if (first_line) out_of_memory_ = starts_.push_back(*first_line) != BufferStatus::ok;
}

BufferStatus LineStartCollector::record(std::uint64_t start) {
  out_of_memory_ |= starts_.push_back(start) != BufferStatus::ok;
  return out_of_memory_ ? BufferStatus::out_of_memory : BufferStatus::ok;
}

BufferStatus LineStartCollector::feed(std::string_view slice, LoneCrs lone_crs) {
  if (slice.empty() || out_of_memory_) return out_of_memory_ ? BufferStatus::out_of_memory : BufferStatus::ok;
  const char* const data = slice.data();
  const std::size_t size = slice.size();
  if (lone_crs == LoneCrs::none && !pending_cr_) {
    // The files of nearly every user: only LFs start lines, and glibc's memchr finds
    // them faster than a search for two bytes at once.
    for (const void* hit = std::memchr(data, '\n', size); hit != nullptr;) {
      const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
      record(offset_ + at + 1);
      hit = at + 1 < size ? std::memchr(data + at + 1, '\n', size - at - 1) : nullptr;
    }
    offset_ += size;
    ends_with_lf_ = data[size - 1] == '\n';
    return out_of_memory_ ? BufferStatus::out_of_memory : BufferStatus::ok;
  }
  if (pending_cr_ && data[0] != '\n') record(offset_);
  pending_cr_ = false;
  // The line end at `position` starts a line after it; a CR just before an LF is
  // part of that LF's line end, and a CR last in the slice waits for the next one.
  const auto take = [&](std::size_t position) {
    if (data[position] == '\n') {
      record(offset_ + position + 1);
    } else if (position + 1 == size) {
      pending_cr_ = true;
    } else if (data[position + 1] != '\n') {
      record(offset_ + position + 1);
    }
  };
  std::size_t position = 0;
#if defined(TARNLOW_SSE2_KERNELS)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; position + 16 <= size; position += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + position));
    auto hits =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf))));
    for (; hits != 0; hits &= hits - 1) take(position + static_cast<std::size_t>(std::countr_zero(hits)));
  }
#endif
  for (; position < size; ++position) {
    if (data[position] == '\n' || data[position] == '\r') take(position);
  }
  offset_ += size;
  ends_with_lf_ = data[size - 1] == '\n';
  return out_of_memory_ ? BufferStatus::out_of_memory : BufferStatus::ok;
}

BufferStatus LineStartCollector::finish(bool more_follows) {
  if (out_of_memory_) return BufferStatus::out_of_memory;
  if (more_follows) {
    // The next collector begins at a byte that is not an LF, so a CR last here is
    // lone, and the line after it starts where that collector begins.
    if (pending_cr_) record(offset_);
  } else if (ends_with_lf_) {
    // A line end last of all ends the last line; no line starts after it. The LF
    // recorded one, which goes again; a CR last of all never recorded one.
    starts_.pop_back();
  }
  pending_cr_ = false;
  ends_with_lf_ = false;
  return out_of_memory_ ? BufferStatus::out_of_memory : BufferStatus::ok;
}

}  // namespace tarnlow
