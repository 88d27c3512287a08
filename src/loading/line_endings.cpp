#include "loading/line_endings.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "base/sse2_kernels.h"

namespace tarnlow {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr double kTolerance = 1e-7;
// Work done between two calls of the caller's between_slices.
constexpr std::size_t kSliceBytes = std::size_t{8} << 20;

struct BlockTally {
  std::size_t consumed = 0;
  std::int64_t lf_bytes = 0;
  std::int64_t cr_bytes = 0;
  std::int64_t crlf_pairs = 0;
};

#if defined(TARNLOW_SSE2_KERNELS)
std::int64_t sum_of_bytes(__m128i counters) {
  const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
  return _mm_extract_epi16(sums, 0) + _mm_extract_epi16(sums, 4);
}

// Tallies the whole 16-byte blocks at the start of `bytes`; the caller finishes
// the remainder. Each byte lane counts in 8 bits, so the lanes are summed up
// before 255 blocks could overflow them.
BlockTally tally_blocks(const char* bytes, std::size_t size, bool previous_is_cr) {
  const __m128i cr = _mm_set1_epi8(kCr);
  const __m128i lf = _mm_set1_epi8(kLf);
  __m128i previous_block_cr = _mm_slli_si128(_mm_cvtsi32_si128(previous_is_cr ? 0xFF : 0), 15);
  BlockTally tally;
  std::size_t offset = 0;
  while (size - offset >= 16) {
    const std::size_t blocks = std::min<std::size_t>((size - offset) / 16, 255);
    __m128i lf_lanes = _mm_setzero_si128();
    __m128i cr_lanes = _mm_setzero_si128();
    __m128i pair_lanes = _mm_setzero_si128();
    for (std::size_t block = 0; block < blocks; ++block, offset += 16) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + offset));
      const __m128i is_cr = _mm_cmpeq_epi8(chunk, cr);
      const __m128i is_lf = _mm_cmpeq_epi8(chunk, lf);
      // Lane i learns whether byte i - 1 is a CR; lane 0 takes it from the last
      // lane of the block before.
      const __m128i follows_cr = _mm_or_si128(_mm_slli_si128(is_cr, 1), _mm_srli_si128(previous_block_cr, 15));
      // A true comparison is all ones, that is -1, so subtracting it counts one.
      lf_lanes = _mm_sub_epi8(lf_lanes, is_lf);
      cr_lanes = _mm_sub_epi8(cr_lanes, is_cr);
      pair_lanes = _mm_sub_epi8(pair_lanes, _mm_and_si128(is_lf, follows_cr));
      previous_block_cr = is_cr;
    }
    tally.lf_bytes += sum_of_bytes(lf_lanes);
    tally.cr_bytes += sum_of_bytes(cr_lanes);
    tally.crlf_pairs += sum_of_bytes(pair_lanes);
  }
  tally.consumed = offset;
  return tally;
}
#endif

// Finds the next CR or LF at or after a position. Each kind keeps its last hit
// and is searched again only once the position has passed it, so a content
// without CRs is searched for a CR once, not once per line.
class NextLineEnd {
 public:
  NextLineEnd(const char* bytes, std::size_t size)
      : bytes_(bytes), size_(size), next_cr_(search(kCr, 0)), next_lf_(search(kLf, 0)) {}

  // The position of the first CR or LF at or after `from`, or the size when none.
  std::size_t at_or_after(std::size_t from) {
    if (next_cr_ < from) next_cr_ = search(kCr, from);
    if (next_lf_ < from) next_lf_ = search(kLf, from);
    return std::min(next_cr_, next_lf_);
  }

 private:
  std::size_t search(char byte, std::size_t from) const {
    const void* hit = from < size_ ? std::memchr(bytes_ + from, byte, size_ - from) : nullptr;
    return hit == nullptr ? size_ : static_cast<std::size_t>(static_cast<const char*>(hit) - bytes_);
  }

  const char* bytes_;
  std::size_t size_;
  std::size_t next_cr_;
  std::size_t next_lf_;
};

// The mirror of NextLineEnd for a pass that runs from the end to the start.
class PreviousLineEnd {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  PreviousLineEnd(const char* bytes, std::size_t size)
      : bytes_(bytes), previous_cr_(search(kCr, size)), previous_lf_(search(kLf, size)) {}

  // The position of the last CR or LF before `end`, or kNone.
  std::size_t before(std::size_t end) {
    if (previous_cr_ != kNone && previous_cr_ >= end) previous_cr_ = search(kCr, end);
    if (previous_lf_ != kNone && previous_lf_ >= end) previous_lf_ = search(kLf, end);
    if (previous_cr_ == kNone) return previous_lf_;
    if (previous_lf_ == kNone) return previous_cr_;
    return std::max(previous_cr_, previous_lf_);
  }

 private:
  // Searches a window at a time, nearest first. AddressSanitizer checks the whole
  // range handed to memrchr, not just the part read, which on the whole prefix
  // would make a pass over large content quadratic under test.
  std::size_t search(char byte, std::size_t end) const {
    constexpr std::size_t kWindow = 4096;
    while (end > 0) {
      const std::size_t start = end > kWindow ? end - kWindow : 0;
      if (const void* hit = memrchr(bytes_ + start, byte, end - start)) {
        return static_cast<std::size_t>(static_cast<const char*>(hit) - bytes_);
      }
      end = start;
    }
    return kNone;
  }

  const char* bytes_;
  std::size_t previous_cr_;
  std::size_t previous_lf_;
};

// Calls the caller's between_slices each time the work has gone kSliceBytes further.
class SliceClock {
 public:
  explicit SliceClock(const std::function<void()>& between_slices) : between_slices_(between_slices) {}

  void passed(std::size_t work_done) {
    if (work_done < next_call_) return;
    next_call_ = work_done + kSliceBytes;
    if (between_slices_) between_slices_();
  }

 private:
  const std::function<void()>& between_slices_;
  std::size_t next_call_ = kSliceBytes;
};

// Rewrites every line end into the single byte `target`. No line end grows, so the
// write position never passes the read position and the bytes still to be read
// are never overwritten.
BufferStatus narrow_line_ends(ByteBuffer& content, char target, SliceClock& clock) {
  char* bytes = content.data();
  const auto size = static_cast<std::size_t>(content.length());
  NextLineEnd line_ends(bytes, size);
  std::size_t read = 0;
  std::size_t write = 0;
  for (;;) {
    const std::size_t line_end = line_ends.at_or_after(read);
    const std::size_t run = line_end - read;
    if (write != read && run > 0) std::memmove(bytes + write, bytes + read, run);
    write += run;
    if (line_end == size) break;
    const bool pair = bytes[line_end] == kCr && line_end + 1 < size && bytes[line_end + 1] == kLf;
    bytes[write++] = target;
    read = line_end + (pair ? 2 : 1);
    clock.passed(read);
  }
  return content.resize(static_cast<std::int64_t>(write));
}

// Rewrites every lone CR and lone LF into CR LF. The content grows by one byte per
// lone line end, so the pass runs from the end, where the gap between the write
// and read positions is the number of lone line ends still ahead.
BufferStatus widen_line_ends_to_crlf(ByteBuffer& content, std::int64_t lone_line_ends, SliceClock& clock) {
  const auto old_size = static_cast<std::size_t>(content.length());
  if (content.resize(content.length() + lone_line_ends) != BufferStatus::ok) return BufferStatus::out_of_memory;
  char* bytes = content.data();
  PreviousLineEnd line_ends(bytes, old_size);
  std::size_t read = old_size;
  std::size_t write = content.length();
  // NOTE: Once the gap closes, every byte before the read position is already in
  // its final place.
  while (write > read) {
    const std::size_t line_end = line_ends.before(read);
    const std::size_t run_start = line_end == PreviousLineEnd::kNone ? 0 : line_end + 1;
    const std::size_t run = read - run_start;
    write -= run;
    std::memmove(bytes + write, bytes + run_start, run);
    if (line_end == PreviousLineEnd::kNone) break;
    const bool pair = bytes[line_end] == kLf && line_end > 0 && bytes[line_end - 1] == kCr;
    read = pair ? line_end - 1 : line_end;
    write -= 2;
    bytes[write] = kCr;
    bytes[write + 1] = kLf;
    clock.passed(old_size - read);
  }
  assert(write == read);
  return BufferStatus::ok;
}

}  // namespace

void LineEndCounter::feed(std::string_view slice) {
  if (slice.empty()) return;
  fed_ = true;
  const bool cr_before_slice = pending_cr_;
  std::size_t offset = 0;
#if defined(TARNLOW_SSE2_KERNELS)
  const BlockTally tally = tally_blocks(slice.data(), slice.size(), pending_cr_);
  lf_bytes_ += tally.lf_bytes;
  cr_bytes_ += tally.cr_bytes;
  crlf_pairs_ += tally.crlf_pairs;
  offset = tally.consumed;
  if (offset > 0) pending_cr_ = slice[offset - 1] == kCr;
#endif
  for (; offset < slice.size(); ++offset) {
    const char byte = slice[offset];
    if (byte == kLf) {
      ++lf_bytes_;
      if (pending_cr_) ++crlf_pairs_;
    } else if (byte == kCr) {
      ++cr_bytes_;
    }
    pending_cr_ = byte == kCr;
  }
  const bool cr_before_last = slice.size() >= 2 ? slice[slice.size() - 2] == kCr : cr_before_slice;
  ends_with_crlf_ = slice.back() == kLf && cr_before_last;
}

void LineEndCounter::then(const LineEndCounter& later) {
  if (!later.fed_) return;
  fed_ = true;
  lf_bytes_ += later.lf_bytes_;
  cr_bytes_ += later.cr_bytes_;
  crlf_pairs_ += later.crlf_pairs_;
  pending_cr_ = later.pending_cr_;
  ends_with_crlf_ = later.ends_with_crlf_;
}

LineEndCounts LineEndCounter::finish() const {
  return {.crlf = crlf_pairs_, .lone_lf = lf_bytes_ - crlf_pairs_, .lone_cr = cr_bytes_ - crlf_pairs_};
}

LineEnd choose_line_end(const LineEndCounts& counts, std::int64_t raw_line_count) {
  assert(raw_line_count >= 1);
  const auto has_majority = [raw_line_count](std::int64_t count) {
    return static_cast<double>(count) / static_cast<double>(raw_line_count) - MAJORITY_RATIO > kTolerance;
  };
  if (has_majority(counts.crlf)) return LineEnd::crlf;
  if (has_majority(counts.lone_lf)) return LineEnd::lf;
  if (has_majority(counts.lone_cr)) return LineEnd::cr;
  const std::int64_t most = std::max({counts.crlf, counts.lone_cr, counts.lone_lf});
  if (most == 0) return LineEnd::lf;
  if (counts.crlf == most) return LineEnd::crlf;
  if (counts.lone_cr == most) return LineEnd::cr;
  return LineEnd::lf;
}

std::string_view separator_of(LineEnd kind) {
  switch (kind) {
    case LineEnd::crlf:
      return "\r\n";
    case LineEnd::lf:
      return "\n";
    case LineEnd::cr:
      return "\r";
  }
  return "\n";
}

BufferStatus normalise_line_ends(ByteBuffer& content, LineEnd target, const LineEndCounts& counts,
                                 const std::function<void()>& between_slices) {
  SliceClock clock(between_slices);
  switch (target) {
    case LineEnd::crlf:
      if (counts.lone_lf + counts.lone_cr == 0) return BufferStatus::ok;
      return widen_line_ends_to_crlf(content, counts.lone_lf + counts.lone_cr, clock);
    case LineEnd::lf:
      if (counts.crlf + counts.lone_cr == 0) return BufferStatus::ok;
      return narrow_line_ends(content, kLf, clock);
    case LineEnd::cr:
      if (counts.crlf + counts.lone_lf == 0) return BufferStatus::ok;
      return narrow_line_ends(content, kCr, clock);
  }
  return BufferStatus::ok;
}

std::int64_t exact_line_count(std::string_view normalised_content, std::int64_t line_end_count) {
  if (normalised_content.empty()) return 1;
  const char last = normalised_content.back();
  return line_end_count + (last == kCr || last == kLf ? 0 : 1);
}

}  // namespace tarnlow
