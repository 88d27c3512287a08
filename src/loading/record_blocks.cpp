#include "loading/record_blocks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "base/sse2_kernels.h"

// The block reader counts bits a record at a time; where the processor has the
// popcnt instruction (nearly every x86-64 one), a copy built for it is taken.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(TARNLOW_PLAIN_KERNELS)
#define TARNLOW_POPCNT_CLONES [[gnu::target_clones("default", "popcnt")]]
#else
#define TARNLOW_POPCNT_CLONES
#endif

namespace tarnlow {
namespace {

constexpr std::size_t kBlockBytes = 64;
// Comma, tab, semicolon, "|" and one separator typed by hand.
constexpr std::size_t kMostSeparatorBytes = 5;

// The one-byte separators of a buffer's runs, each run knowing its place here;
// the first is the one most runs are expected to meet, and gets its own compare.
struct SeparatorBytes {
  std::array<char, kMostSeparatorBytes> bytes{};
  std::size_t count = 0;

  // The place of a one-byte separator; -1 for a longer one, which is walked.
  int place_of(const RecordRun& run) {
    if (run.separator.size() != 1) return -1;
    const char byte = run.separator.first_byte();
    for (std::size_t k = 0; k < count; ++k) {
      if (bytes[k] == byte) return static_cast<int>(k);
    }
    bytes[count] = byte;
    return static_cast<int>(count++);
  }
};

// A block's bytes as bit masks, bit i for byte i.
struct BlockMasks {
  std::uint64_t quote = 0;
  // LF, and CR that no LF follows.
  std::uint64_t line_end = 0;
  std::array<std::uint64_t, kMostSeparatorBytes> separators{};
};

#if defined(TARNLOW_SSE2_KERNELS)
struct BlockVectors {
  __m128i part[4];

  explicit BlockVectors(const char* p) {
    for (int k = 0; k < 4; ++k) part[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
  }
  static std::uint64_t joined(const int (&bits)[4]) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(bits[0])) |
           static_cast<std::uint64_t>(static_cast<unsigned>(bits[1])) << 16 |
           static_cast<std::uint64_t>(static_cast<unsigned>(bits[2])) << 32 |
           static_cast<std::uint64_t>(static_cast<unsigned>(bits[3])) << 48;
  }
  std::uint64_t equal_to(char byte) const {
    const __m128i wanted = _mm_set1_epi8(byte);
    int bits[4];
    for (int k = 0; k < 4; ++k) bits[k] = _mm_movemask_epi8(_mm_cmpeq_epi8(part[k], wanted));
    return joined(bits);
  }
  // Whether any byte equals one of `bytes`: one mask for several compares.
  bool any_equal_to(const char* bytes, std::size_t count) const {
    __m128i any = _mm_setzero_si128();
    for (std::size_t b = 0; b < count; ++b) {
      const __m128i wanted = _mm_set1_epi8(bytes[b]);
      for (int k = 0; k < 4; ++k) any = _mm_or_si128(any, _mm_cmpeq_epi8(part[k], wanted));
    }
    return _mm_movemask_epi8(any) != 0;
  }
  std::uint64_t high() const {
    int bits[4];
    for (int k = 0; k < 4; ++k) bits[k] = _mm_movemask_epi8(part[k]);
    return joined(bits);
  }
};
#else
struct BlockVectors {
  const unsigned char* p;

  explicit BlockVectors(const char* bytes) : p(reinterpret_cast<const unsigned char*>(bytes)) {}
  std::uint64_t equal_to(char byte) const {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < kBlockBytes; ++i)
      bits |= static_cast<std::uint64_t>(p[i] == static_cast<unsigned char>(byte)) << i;
    return bits;
  }
  bool any_equal_to(const char* bytes, std::size_t count) const {
    for (std::size_t b = 0; b < count; ++b) {
      if (equal_to(bytes[b]) != 0) return true;
    }
    return false;
  }
  std::uint64_t high() const {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < kBlockBytes; ++i) bits |= static_cast<std::uint64_t>(p[i] >= 0x80) << i;
    return bits;
  }
};
#endif

BlockMasks masks_of(const BlockVectors& block, bool lone_crs, bool lf_follows, const SeparatorBytes& separators) {
  BlockMasks masks;
  masks.quote = block.equal_to('"');
  const std::uint64_t lf = block.equal_to('\n');
  masks.line_end = lf;
  if (lone_crs) {
    const std::uint64_t next_is_lf = lf >> 1 | static_cast<std::uint64_t>(lf_follows) << 63;
    masks.line_end |= block.equal_to('\r') & ~next_is_lf;
  }
  if (separators.count > 0) masks.separators[0] = block.equal_to(separators.bytes[0]);
  // Most blocks hold no other candidate separator at all: one compare says so.
  if (separators.count > 1 && block.any_equal_to(separators.bytes.data() + 1, separators.count - 1)) {
    for (std::size_t k = 1; k < separators.count; ++k) masks.separators[k] = block.equal_to(separators.bytes[k]);
  }
  return masks;
}

// Bit i set when an odd number of quotes stand at or before byte i: inside a
// quoted field, if every quote toggles.
std::uint64_t prefix_parity(std::uint64_t quotes) {
  quotes ^= quotes << 1;
  quotes ^= quotes << 2;
  quotes ^= quotes << 4;
  quotes ^= quotes << 8;
  quotes ^= quotes << 16;
  quotes ^= quotes << 32;
  return quotes;
}

// The bytes that follow a run of bytes from 0x80 up of odd length: the second
// bytes of code page 936 characters (runs are counted as the escapes of a JSON
// string are, by simdjson's method). `odd_before` says the run that reaches bit 0
// from before the block is of odd length so far.
std::uint64_t second_bytes(std::uint64_t high, bool odd_before) {
  constexpr std::uint64_t kEven = 0x5555555555555555;
  constexpr std::uint64_t kOdd = ~kEven;
  const std::uint64_t carry = odd_before ? 1 : 0;
  const std::uint64_t starts = high & ~(high << 1);
  const std::uint64_t even_start_mask = kEven ^ carry;
  const std::uint64_t even_starts = starts & even_start_mask;
  const std::uint64_t odd_starts = starts & ~even_start_mask;
  const std::uint64_t even_carries = high + even_starts;
  const std::uint64_t odd_carries = (high + odd_starts) | carry;
  return ((even_carries & ~high) & kOdd) | ((odd_carries & ~high) & kEven);
}

// What a run finds in one block: the bytes that end its records and the
// separators outside quotes, as bit masks.
struct BlockFinds {
  std::uint64_t record_ends = 0;
  std::uint64_t separators = 0;
};

// The block read from its masks: valid as long as each quote that the prefix
// parity opens stands at a field's start or right after a quote that it closes
// (a doubled quote). Then the parity marks exactly the bytes inside quoted fields.
// False, and nothing changed, when a quote breaks that.
bool read_by_masks(RecordRun& run, const BlockMasks& masks, std::uint64_t parity, std::uint64_t separators,
                   std::uint64_t valid, std::uint64_t offset, BlockFinds& finds) {
  const std::uint64_t last = (valid >> 1) + 1;
  if (masks.quote == 0 && run.state == FieldState::quoted) return true;
  const std::uint64_t inside = masks.quote == 0 ? 0 : parity ^ (run.state == FieldState::quoted ? ~0ull : 0);
  const std::uint64_t boundaries = (separators | masks.line_end) & ~inside;
  std::uint64_t closing = 0;
  if (masks.quote != 0) {
    const std::uint64_t after_boundary =
        boundaries << 1 | static_cast<std::uint64_t>(run.state == FieldState::field_start);
    closing = masks.quote & ~inside;
    const std::uint64_t after_closing =
        closing << 1 | static_cast<std::uint64_t>(run.state == FieldState::quote_in_quoted);
    const std::uint64_t opening = masks.quote & inside;
    if ((opening & ~(after_boundary | after_closing)) != 0) return false;
    if (const std::uint64_t fresh = opening & after_boundary; fresh != 0) {
      run.last_opening_quote = offset + 63 - static_cast<std::uint64_t>(std::countl_zero(fresh));
    }
  }
  finds.record_ends = masks.line_end & ~inside;
  finds.separators = separators & ~inside;
  run.state = (inside & last)       ? FieldState::quoted
              : (closing & last)    ? FieldState::quote_in_quoted
              : (boundaries & last) ? FieldState::field_start
                                    : FieldState::unquoted;
  return true;
}

// Collects, bit by bit, what a walk finds in one block.
struct BlockSink {
  std::size_t block_start;
  std::uint64_t offset;  // of bytes[0] in the file
  RecordRun& run;
  BlockFinds& finds;

  void value(std::string_view) {}
  void field_end(std::size_t at) { finds.separators |= std::uint64_t{1} << (at - block_start); }
  void record_end(std::size_t next) { finds.record_ends |= std::uint64_t{1} << (next - 1 - block_start); }
  void opened(std::size_t at) { run.last_opening_quote = offset + at; }
};

void end_record(RecordRun& run, std::uint64_t next_start) {
  if (run.continues_record) {
    run.completed_fields = run.fields;
    run.continues_record = false;
  } else {
    run.tally.add(run.fields);
  }
  run.fields = 1;
  if (run.starts != nullptr && run.starts->push_back(next_start) != BufferStatus::ok) run.out_of_memory = true;
}

void take_finds(RecordRun& run, const BlockFinds& finds, std::uint64_t block_offset) {
  std::uint64_t separators = finds.separators;
  std::uint64_t ends = finds.record_ends;
  // A run that only counts fields learns nothing from the ends after the first in
  // a block without separators: those records have one field.
  if (separators == 0 && run.starts == nullptr) ends &= -ends;
  for (; ends != 0; ends &= ends - 1) {
    const std::uint64_t through = ((ends & -ends) << 1) - 1;
    run.fields += std::popcount(separators & through);
    separators &= ~through;
    end_record(run, block_offset + static_cast<std::uint64_t>(std::countr_zero(ends)) + 1);
  }
  run.fields += std::popcount(separators);
}

}  // namespace

RecordRun::RecordRun(const RecordFormat& format_) : format(format_), separator(format_) {}

TARNLOW_POPCNT_CLONES bool read_blocks(const BlockBuffer& buffer, std::span<RecordRun* const> runs) {
  SeparatorBytes separators;
  std::vector<int> places;
  for (RecordRun* run : runs) places.push_back(separators.place_of(*run));
  bool any_quote = false;
  const std::string_view bytes = buffer.bytes;
  alignas(16) char padded[kBlockBytes + 1];
  for (std::size_t start = 0; start < buffer.size; start += kBlockBytes) {
    const std::size_t count = std::min(kBlockBytes, buffer.size - start);
    const bool lf_follows = start + count < bytes.size() && bytes[start + count] == '\n';
    const char* block_bytes = bytes.data() + start;
    // The last bytes short of a block are read from a copy padded with NULs, which
    // match nothing, and the next byte.
    if (count < kBlockBytes) {
      std::memset(padded, 0, sizeof padded);
      std::memcpy(padded, block_bytes, count);
      if (start + count < bytes.size()) padded[count] = bytes[start + count];
      block_bytes = padded;
    }
    const std::uint64_t valid = count == kBlockBytes ? ~0ull : (std::uint64_t{1} << count) - 1;
    const BlockVectors block(block_bytes);
    BlockMasks masks = masks_of(block, buffer.lone_crs, lf_follows, separators);
    masks.quote &= valid;
    masks.line_end &= valid;
    for (std::uint64_t& mask : masks.separators) mask &= valid;
    any_quote |= masks.quote != 0;
    const std::uint64_t parity = masks.quote != 0 ? prefix_parity(masks.quote) : 0;
    std::optional<std::uint64_t> second_byte_mask;
    const std::uint64_t block_offset = buffer.offset + start;

    for (std::size_t r = 0; r < runs.size(); ++r) {
      RecordRun& run = *runs[r];
      BlockFinds finds;
      bool read = false;
      if (places[r] >= 0 && run.read_ahead <= start) {
        std::uint64_t own = masks.separators[static_cast<std::size_t>(places[r])];
        if (own != 0 && run.separator.checks_characters()) {
          if (!second_byte_mask) {
            second_byte_mask = second_bytes(block.high() & valid, is_second_byte(bytes, start, buffer.trail_first));
          }
          own &= ~*second_byte_mask;
        }
        read = read_by_masks(run, masks, parity, own, valid, block_offset, finds);
      }
      if (!read) {
        BlockSink sink{start, buffer.offset, run, finds};
        run.read_ahead = walk_fields(bytes, std::max(start, run.read_ahead), start + count, run.state, run.separator,
                                     buffer.trail_first, sink);
      }
      take_finds(run, finds, block_offset);
    }
  }
  for (RecordRun* run : runs) run->read_ahead = run->read_ahead > buffer.size ? run->read_ahead - buffer.size : 0;
  return any_quote;
}

}  // namespace tarnlow
