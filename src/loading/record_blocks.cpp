#include "loading/record_blocks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "base/sse2_kernels.h"

// The block reader counts bits a record at a time; where the processor has the
// popcnt instruction (nearly every x86-64 one), a copy built for it is taken. Its
// helpers are made part of it, so that they are built for it too.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(TARNLOW_PLAIN_KERNELS)
#define TARNLOW_POPCNT_CLONES [[gnu::target_clones("default", "popcnt")]]
#else
#define TARNLOW_POPCNT_CLONES
#endif
#define TARNLOW_PART_OF_THE_BLOCK_READER [[gnu::always_inline]] inline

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
  __m128i part0, part1, part2, part3;

  TARNLOW_PART_OF_THE_BLOCK_READER explicit BlockVectors(const char* p)
      : part0(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
        part1(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16))),
        part2(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32))),
        part3(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48))) {}
  TARNLOW_PART_OF_THE_BLOCK_READER static std::uint64_t joined(__m128i a, __m128i b, __m128i c, __m128i d) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(a))) |
           static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(b))) << 16 |
           static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(c))) << 32 |
           static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(d))) << 48;
  }
  TARNLOW_PART_OF_THE_BLOCK_READER std::uint64_t equal_to(char byte) const {
    const __m128i wanted = _mm_set1_epi8(byte);
    return joined(_mm_cmpeq_epi8(part0, wanted), _mm_cmpeq_epi8(part1, wanted), _mm_cmpeq_epi8(part2, wanted),
                  _mm_cmpeq_epi8(part3, wanted));
  }
  // Whether any byte equals one of `bytes`: one mask for several compares.
  TARNLOW_PART_OF_THE_BLOCK_READER bool any_equal_to(const char* bytes, std::size_t count) const {
    __m128i any = _mm_setzero_si128();
    for (std::size_t b = 0; b < count; ++b) {
      const __m128i wanted = _mm_set1_epi8(bytes[b]);
      any = _mm_or_si128(any, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(part0, wanted), _mm_cmpeq_epi8(part1, wanted)),
                                           _mm_or_si128(_mm_cmpeq_epi8(part2, wanted), _mm_cmpeq_epi8(part3, wanted))));
    }
    return _mm_movemask_epi8(any) != 0;
  }
  TARNLOW_PART_OF_THE_BLOCK_READER std::uint64_t high() const { return joined(part0, part1, part2, part3); }
};
#else
struct BlockVectors {
  const unsigned char* p;

  explicit BlockVectors(const char* bytes) : p(reinterpret_cast<const unsigned char*>(bytes)) {}
  TARNLOW_PART_OF_THE_BLOCK_READER std::uint64_t equal_to(char byte) const {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < kBlockBytes; ++i)
      bits |= static_cast<std::uint64_t>(p[i] == static_cast<unsigned char>(byte)) << i;
    return bits;
  }
  TARNLOW_PART_OF_THE_BLOCK_READER bool any_equal_to(const char* bytes, std::size_t count) const {
    for (std::size_t b = 0; b < count; ++b) {
      if (equal_to(bytes[b]) != 0) return true;
    }
    return false;
  }
  TARNLOW_PART_OF_THE_BLOCK_READER std::uint64_t high() const {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < kBlockBytes; ++i) bits |= static_cast<std::uint64_t>(p[i] >= 0x80) << i;
    return bits;
  }
};
#endif

TARNLOW_PART_OF_THE_BLOCK_READER BlockMasks masks_of(const BlockVectors& block, bool lone_crs, bool lf_follows,
                                                     const SeparatorBytes& separators) {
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

// Bit i set when an odd number of the bits up to i are set: with the quotes that
// open and close fields, the bytes inside quoted fields (the opening quotes too).
TARNLOW_PART_OF_THE_BLOCK_READER std::uint64_t prefix_parity(std::uint64_t quotes) {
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
TARNLOW_PART_OF_THE_BLOCK_READER std::uint64_t second_bytes(std::uint64_t high, bool odd_before) {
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

// The block read from its masks. Quotes count only where the quote rule looks at
// them: one at a field's start opens the field, and in a quoted field one closes
// it unless another follows (a doubled quote); a quote inside a field taken as it
// stands is a byte like any other. Only the quotes are walked, one by one: the
// bytes between a field's opening and closing quotes are inside it, and every
// other byte's part (a separator, a line end) comes from the masks.
TARNLOW_PART_OF_THE_BLOCK_READER void read_by_masks(RecordRun& run, const BlockMasks& masks, std::uint64_t separators,
                                                    std::uint64_t last, std::uint64_t offset, BlockFinds& finds) {
  const std::uint64_t boundaries_outside_quotes = separators | masks.line_end;
  std::uint64_t inside = run.state == FieldState::quoted ? ~0ull : 0;
  // The quotes that open or close a quoted field.
  std::uint64_t toggles = 0;
  if (masks.quote != 0) {
    std::uint64_t quotes = masks.quote;
    bool in_quotes = run.state == FieldState::quoted;
    if (run.state == FieldState::quote_in_quoted && (quotes & 1) != 0) {
      // The quote that ended the last block was the first of a doubled one.
      toggles = 1;
      quotes ^= 1;
      in_quotes = true;
    }
    // A quote opens a field when the byte before it is a separator or a line end:
    // outside quotes, as the quote itself is, unless that byte is a closing quote.
    const std::uint64_t after_boundary =
        boundaries_outside_quotes << 1 | static_cast<std::uint64_t>(run.state == FieldState::field_start);
    while (quotes != 0) {
      const std::uint64_t quote = quotes & -quotes;
      quotes ^= quote;
      if (in_quotes) {
        if ((quotes & quote << 1) != 0) {
          quotes ^= quote << 1;  // a doubled quote: the field goes on
          continue;
        }
        toggles |= quote;
        in_quotes = false;
      } else if ((after_boundary & quote) != 0) {
        toggles |= quote;
        in_quotes = true;
        run.last_opening_quote = offset + static_cast<std::uint64_t>(std::countr_zero(quote));
      }
    }
    if (toggles != 0) inside ^= prefix_parity(toggles);
  }
  finds.record_ends = masks.line_end & ~inside;
  finds.separators = separators & ~inside;
  run.state = (inside & last)                                ? FieldState::quoted
              : (toggles & last)                             ? FieldState::quote_in_quoted
              : (boundaries_outside_quotes & ~inside & last) ? FieldState::field_start
                                                             : FieldState::unquoted;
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

TARNLOW_PART_OF_THE_BLOCK_READER void end_record(RecordRun& run, std::uint64_t next_start) {
  if (run.continues_record) {
    run.completed_fields = run.fields;
    run.continues_record = false;
  } else {
    run.tally.add(run.fields);
  }
  run.fields = 1;
  if (run.starts != nullptr && run.starts->push_back(next_start) != BufferStatus::ok) run.out_of_memory = true;
}

TARNLOW_PART_OF_THE_BLOCK_READER void take_finds(RecordRun& run, const BlockFinds& finds, std::uint64_t block_offset) {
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

// What a buffer of bytes holds anywhere, found once for all its runs.
struct BufferHolds {
  bool quote;
  bool lf;
  // A CR that may end a record without an LF.
  bool cr;
};

// A run that only counts fields, outside quotes, over a buffer that holds neither
// a quote nor its separator: every record the buffer ends has the fields the run
// has counted so far and every later one a single field, which the choice of
// separator does not count, so the run takes the buffer at once. Answers whether
// it could; the file's other separators then cost it nothing.
bool take_buffer_without_separator(RecordRun& run, std::string_view own_bytes, const BufferHolds& holds) {
  const bool outside_quotes = run.state == FieldState::field_start || run.state == FieldState::unquoted;
  // A CR that may end a record without an LF is left to the blocks.
  if (run.starts != nullptr || holds.quote || holds.cr || !outside_quotes || run.separator.size() != 1 ||
      run.read_ahead > 0 || own_bytes.empty() || own_bytes.find(run.separator.first_byte()) != std::string_view::npos) {
    return false;
  }
  if (holds.lf) end_record(run, 0);
  // No byte of the buffer is a quote, so the field that goes on past it is read as
  // it stands.
  run.state = own_bytes.back() == '\n' ? FieldState::field_start : FieldState::unquoted;
  return true;
}

}  // namespace

RecordRun::RecordRun(const RecordFormat& format_) : format(format_), separator(format_) {}

void RecordRun::take_position_of(const RecordRun& later) {
  state = later.state;
  fields = later.fields;
  read_ahead = later.read_ahead;
  if (later.last_opening_quote) last_opening_quote = later.last_opening_quote;
  out_of_memory |= later.out_of_memory;
}

TARNLOW_POPCNT_CLONES bool read_blocks(const BlockBuffer& buffer, std::span<RecordRun* const> runs) {
  const std::string_view bytes = buffer.bytes;
  const std::string_view own_bytes = bytes.substr(0, buffer.size);
  const auto holds = [&](char byte) { return own_bytes.find(byte) != std::string_view::npos; };
  const BufferHolds buffer_holds{.quote = holds('"'), .lf = holds('\n'), .cr = buffer.lone_crs && holds('\r')};
  // The runs that read the buffer block by block, with their separators' places.
  std::vector<RecordRun*> reading;
  SeparatorBytes separators;
  std::vector<int> places;
  for (RecordRun* run : runs) {
    if (take_buffer_without_separator(*run, own_bytes, buffer_holds)) continue;
    reading.push_back(run);
    places.push_back(separators.place_of(*run));
  }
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
    const std::uint64_t last = std::uint64_t{1} << (count - 1);
    const BlockVectors block(block_bytes);
    BlockMasks masks = masks_of(block, buffer.lone_crs, lf_follows, separators);
    if (count < kBlockBytes) {
      masks.quote &= valid;
      masks.line_end &= valid;
      for (std::uint64_t& mask : masks.separators) mask &= valid;
    }
    std::optional<std::uint64_t> second_byte_mask;
    const std::uint64_t block_offset = buffer.offset + start;

    for (std::size_t r = 0; r < reading.size(); ++r) {
      RecordRun& run = *reading[r];
      BlockFinds finds;
      if (places[r] >= 0 && run.read_ahead <= start) {
        std::uint64_t own = masks.separators[static_cast<std::size_t>(places[r])];
        if (own != 0 && run.separator.checks_characters()) {
          if (!second_byte_mask) {
            second_byte_mask = second_bytes(block.high() & valid, is_second_byte(bytes, start, buffer.trail_first));
          }
          own &= ~*second_byte_mask;
        }
        // The commonest block for most runs: none of the run's separators, no index
        // to keep, and no quote where a field starts (after a line end, the one place
        // left). Only whether a record ends in it matters.
        if (own == 0 && run.starts == nullptr) {
          if (run.state == FieldState::quoted && masks.quote == 0) continue;
          const std::uint64_t field_starts =
              masks.line_end << 1 | static_cast<std::uint64_t>(run.state == FieldState::field_start);
          if (run.state != FieldState::quoted && run.state != FieldState::quote_in_quoted &&
              (masks.quote & field_starts) == 0) {
            if (masks.line_end != 0) end_record(run, 0);
            run.state = (masks.line_end & last) != 0 ? FieldState::field_start : FieldState::unquoted;
            continue;
          }
        }
        read_by_masks(run, masks, own, last, block_offset, finds);
      } else {
        BlockSink sink{start, buffer.offset, run, finds};
        run.read_ahead = walk_fields(bytes, std::max(start, run.read_ahead), start + count, run.state, run.separator,
                                     buffer.trail_first, sink);
      }
      take_finds(run, finds, block_offset);
    }
  }
  for (RecordRun* run : runs) run->read_ahead = run->read_ahead > buffer.size ? run->read_ahead - buffer.size : 0;
  return buffer_holds.quote;
}

}  // namespace tarnlow
