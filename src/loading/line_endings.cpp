/*
 * Counts CR, LF and CR LF bytes over consecutive slices and picks the line end a content is read
 * with. feed tallies whole 16-byte blocks with SSE2 when built so and finishes byte by byte,
 * carrying a CR pending at a slice's end into the next. then joins the counts of two halves read
 * apart. counts derives the lone kinds, and choose_line_end applies the majority rule to them.
 */
#include "loading/line_endings.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "base/sse2_kernels.h"

namespace tarnlow {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
// Without this margin an exact half, such as 2 of 4, could count as a majority through rounding.
constexpr double kTolerance = 1e-7;

// consumed is how many leading bytes the blocks covered, always a multiple of 16; the caller
// counts the rest byte by byte.
struct BlockTally {
  std::size_t consumed = 0;
  std::int64_t lf_bytes = 0;
  std::int64_t cr_bytes = 0;
  std::int64_t crlf_pairs = 0;
};

#if defined(TARNLOW_SSE2_KERNELS)
// _mm_sad_epu8 sums each 8-byte half into the 16-bit fields 0 and 4, so their sum is the total of
// all 16 lanes, at most 16 × 255.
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
  // Only the top byte is set, because only lane 15 is shifted down into lane 0 of follows_cr for
  // the first block.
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
  // The byte loop needs to know whether the blocks ended on a CR; with no whole block, pending_cr_
  // keeps what the previous slice left.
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
  // A one-byte slice holds no byte before its last, so the CR carried from the previous slice
  // decides: a slice "\n" after one ending in CR ends with CR LF.
  const bool cr_before_last = slice.size() >= 2 ? slice[slice.size() - 2] == kCr : cr_before_slice;
  ends_with_crlf_ = slice.back() == kLf && cr_before_last;
}

// The later counter's end state becomes the joined content's end; a counter that was never fed
// leaves this one unchanged.
void LineEndCounter::then(const LineEndCounter& later) {
  if (!later.fed_) return;
  fed_ = true;
  lf_bytes_ += later.lf_bytes_;
  cr_bytes_ += later.cr_bytes_;
  crlf_pairs_ += later.crlf_pairs_;
  pending_cr_ = later.pending_cr_;
  ends_with_crlf_ = later.ends_with_crlf_;
}

LineEndCounts LineEndCounter::counts() const {
  // Each pair used one LF and one CR: 3 LF bytes, 2 CR bytes and 2 pairs give 2 CR LF, 1 lone LF
  // and no lone CR.
  return {.crlf = crlf_pairs_, .lone_lf = lf_bytes_ - crlf_pairs_, .lone_cr = cr_bytes_ - crlf_pairs_};
}

LineEnd choose_line_end(const LineEndCounts& counts, std::int64_t raw_line_count) {
  assert(raw_line_count >= 1);
  const auto has_majority = [raw_line_count](std::int64_t count) {
    // With a raw line count of 10, 6 CR LF give 0.6, a majority; 5 give exactly 0.5, which is
    // none.
    return static_cast<double>(count) / static_cast<double>(raw_line_count) - MAJORITY_RATIO > kTolerance;
  };
  if (has_majority(counts.crlf)) return LineEnd::crlf;
  if (has_majority(counts.lone_lf)) return LineEnd::lf;
  if (has_majority(counts.lone_cr)) return LineEnd::cr;
  // The checks below settle ties: CR LF first, then CR, so LF wins only when it is strictly
  // largest.
  const std::int64_t most = std::max({counts.crlf, counts.lone_cr, counts.lone_lf});
  if (most == 0) return LineEnd::lf;
  if (counts.crlf == most) return LineEnd::crlf;
  if (counts.lone_cr == most) return LineEnd::cr;
  return LineEnd::lf;
}

std::string_view separator_of(LineEnd kind) {
  switch (kind) {
    case LineEnd::crlf: return "\r\n";
    case LineEnd::lf: return "\n";
    case LineEnd::cr: return "\r";
  }
  // Reached only for a value outside the three enumerators.
  return "\n";
}

}  // namespace tarnlow
