#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/encoding_code.h"

namespace tarnlow {

inline constexpr std::size_t ENCODING_SAMPLE = 10;

// Counts, over a content that arrives in consecutive slices, its well-formed
// multi-byte UTF-8 sequences and its ill-formed ones, so that the whole file can
// be judged while it is read. A sequence cut by the end of the content is neither.
class Utf8Census {
 public:
  // `expected_bytes` is what the content is announced to hold (a file's size);
  // once the rest of it could no longer make the content UTF-8, the census stops
  // looking, so a large GBK file costs it next to nothing.
  Utf8Census() = default;
  explicit Utf8Census(std::int64_t expected_bytes) : expected_bytes_(expected_bytes) {}
  void feed(std::string_view slice);
  // The content goes on beyond what was fed, with a byte that continues no
  // sequence: a sequence cut off here is ill-formed after all.
  void close_before_more();
  // Takes in the census of the content that follows this one's.
  void then(const Utf8Census& later);

  std::int64_t well_formed() const { return well_formed_; }
  std::int64_t ill_formed() const { return ill_formed_; }
  // At least one well-formed multi-byte sequence, and at most one ill-formed
  // sequence per 100 well-formed ones. GBK text read as UTF-8 gives about three
  // ill-formed sequences for every well-formed one, so the margin is wide.
  bool says_utf8() const { return well_formed_ > 0 && ill_formed_ * 100 <= well_formed_; }

 private:
  void tally(char32_t result);
  bool decided_against_utf8(std::int64_t unread_in_slice) const;

  std::int64_t expected_bytes_ = 0;
  std::int64_t fed_ = 0;
  std::int64_t well_formed_ = 0;
  std::int64_t ill_formed_ = 0;
  // The start of a sequence that the previous slice cut off.
  unsigned char carried_[4] = {};
  std::size_t carried_size_ = 0;
};

// Decides the encoding: byte-order marks, then the UTF-16 text test on the first
// ENCODING_SAMPLE bytes, then the census of the whole content (UTF-8 when it says
// so, ANSI (code page 936) otherwise, pure ASCII included).
EncodingCode detect_encoding(std::string_view head, const Utf8Census& census);

// A conservative test for UTF-16 little-endian text without relying on a
// platform: 8-bit text (ASCII, GBK, UTF-8) never passes.
bool looks_like_utf16(std::string_view sample);

}  // namespace tarnlow
