#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "base/record_format.h"
#include "base/record_index.h"
#include "base/record_walk.h"
#include "loading/separator_choice.h"

namespace tarnlow {

// One separator's reading of a stretch of a file, carried from one buffer of
// bytes to the next: where its quote rule stands, the records it has found and how
// many fields they have.
struct RecordRun {
  explicit RecordRun(const RecordFormat& format);

  RecordFormat format;
  SeparatorFinder separator;
  FieldState state = FieldState::field_start;
  // The fields of the record being read, so far.
  std::int64_t fields = 1;
  // The quote that opened the last quoted field, as an offset in the file: when
  // that field never closes, the bytes are read again from that quote on.
  std::optional<std::uint64_t> last_opening_quote;
  FieldCountTally tally;
  // Where records start, for the run that indexes the document; null for a run
  // that only counts fields.
  std::unique_ptr<RecordIndex> starts;
  // The run began inside a record that began before its stretch: its first record
  // end completes that record, whose fields after the stretch's start it leaves in
  // completed_fields instead of counting them.
  bool continues_record = false;
  std::optional<std::int64_t> completed_fields;
  // How far past the end of the last buffer the run has read: a separator of
  // several bytes may begin in one buffer and go on in the next.
  std::size_t read_ahead = 0;
  // A store ran out of memory.
  bool out_of_memory = false;

  // Goes on from where `later`, a run of the bytes after this one's, left off.
  void take_position_of(const RecordRun& later);
};

// One buffer of a file's bytes: `size` of them to read, at `offset` in the file,
// and after them what the file holds next (a few bytes, or nothing at its end).
struct BlockBuffer {
  std::string_view bytes;
  std::size_t size;
  std::uint64_t offset;
  // Whether bytes[0] is the second byte of a code page 936 character.
  bool trail_first = false;
  // Whether a CR that no LF follows may be among the bytes; without one, every
  // line end is an LF.
  bool lone_crs = true;
};

// Reads a buffer with each run, in blocks of 64 bytes: each block is turned into
// bit masks of its quotes, line ends and separators once, and each run walks only
// the quotes of a block, one by one, taking its record ends and separators outside
// quotes from the masks. A separator of several bytes is walked byte by byte.
// Answers whether the buffer held a double quote.
bool read_blocks(const BlockBuffer& buffer, std::span<RecordRun* const> runs);

}  // namespace tarnlow
