#include "loading/encoding_detection.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/utf8.h"
#include "loading/utf8_blocks.h"

namespace tarnlow {
namespace {

std::uint8_t byte_of(std::string_view bytes, std::size_t index) { return static_cast<std::uint8_t>(bytes[index]); }

bool starts_with_bytes(std::string_view bytes, std::uint8_t first, std::uint8_t second) {
  return bytes.size() >= 2 && byte_of(bytes, 0) == first && byte_of(bytes, 1) == second;
}

// Plain ASCII text and the line ends: the characters that show a UTF-16 sample
// really is text rather than pairs of 8-bit bytes.
bool is_ascii_anchor(std::uint16_t unit) {
  return unit == '\t' || unit == '\n' || unit == '\r' || (unit >= 0x20 && unit <= 0x7E);
}

bool is_latin1_letter_or_sign(std::uint16_t unit) { return unit >= 0xA0 && unit <= 0xFF; }

bool is_cjk_unit(std::uint16_t unit) {
  return (unit >= 0x3000 && unit <= 0x303F) || (unit >= 0x4E00 && unit <= 0x9FFF) || (unit >= 0xFF01 && unit <= 0xFFEF);
}

}  // namespace

EncodingCode detect_encoding(std::string_view head, const Utf8Census& census) {
  const bool opens_like_utf8_mark = head.size() >= 3 && starts_with_bytes(head, 0xEF, 0xBB);
  if (opens_like_utf8_mark) {
    if (byte_of(head, 2) == 0xBF) return EncodingCode::utf8;
  } else if (starts_with_bytes(head, 0xFF, 0xFE)) {
    return EncodingCode::utf16_le;
  } else if (starts_with_bytes(head, 0xFE, 0xFF)) {
    return EncodingCode::utf16_be;
  }
  if (looks_like_utf16(head.substr(0, ENCODING_SAMPLE))) return EncodingCode::utf16_le;
  return census.says_utf8() ? EncodingCode::utf8 : EncodingCode::ansi;
}

void Utf8Census::tally(char32_t result) {
  if (utf8::is_code_point(result)) {
    ++well_formed_;
  } else {
    ++ill_formed_;
  }
}

// Each well-formed sequence takes at least two bytes, so the bytes not yet looked
// at, those of the current slice included, can add at most half their number.
bool Utf8Census::decided_against_utf8(std::int64_t unread_in_slice) const {
  // Without an announced size, or past it, nothing bounds what is still to come.
  if (expected_bytes_ == 0 || fed_ > expected_bytes_) return false;
  const std::int64_t unread = std::max<std::int64_t>(expected_bytes_ - fed_, 0) + unread_in_slice;
  return ill_formed_ * 100 > well_formed_ + unread / 2;
}

void Utf8Census::close_before_more() {
  if (carried_size_ > 0) ++ill_formed_;
  carried_size_ = 0;
}

void Utf8Census::then(const Utf8Census& later) {
  well_formed_ += later.well_formed_;
  ill_formed_ += later.ill_formed_;
  fed_ += later.fed_;
  std::memcpy(carried_, later.carried_, later.carried_size_);
  carried_size_ = later.carried_size_;
}

void Utf8Census::feed(std::string_view slice) {
  using utf8::Byte;
  const Byte* p = reinterpret_cast<const Byte*>(slice.data());
  const Byte* const end = p + slice.size();
  fed_ += static_cast<std::int64_t>(slice.size());
  if (carried_size_ > 0 && p < end) {
    // The carried bytes are a well-formed start, so the sequence read from them
    // takes them all and perhaps a few bytes of this slice.
    Byte joined[8];
    std::memcpy(joined, carried_, carried_size_);
    const std::size_t borrowed = std::min<std::size_t>(4, slice.size());
    std::memcpy(joined + carried_size_, p, borrowed);
    const Byte* q = joined;
    const char32_t result = utf8::next(q, joined + carried_size_ + borrowed);
    const auto used = static_cast<std::size_t>(q - joined);
    if (result == utf8::kCutByEnd && used == carried_size_ + borrowed) {
      std::memcpy(carried_, joined, used);  // a slice of a byte or two: still cut
      carried_size_ = used;
      return;
    }
    tally(result);
    p += used - carried_size_;
    carried_size_ = 0;
  }
  if (decided_against_utf8(end - p)) return;
  while (p < end) {
    // Long stretches of well-formed text go block by block; the careful walk below
    // takes over wherever a block holds something else, for at least one block.
    const Byte* const blocks_end = count_well_formed_blocks(p, end, well_formed_);
    if (blocks_end != p) {
      p = blocks_end;
      continue;
    }
    const Byte* const stop = std::min(end, p + 64);
    while (p < stop) {
      if (*p < 0x80) {
        p += end - p >= 16 ? utf8::ascii_prefix16(p) : 1;
        continue;
      }
      const Byte* const start = p;
      const char32_t result = utf8::next(p, end);
      if (result == utf8::kCutByEnd) {
        carried_size_ = static_cast<std::size_t>(end - start);
        std::memcpy(carried_, start, carried_size_);
        return;
      }
      tally(result);
    }
  }
}

bool looks_like_utf16(std::string_view sample) {
  if (sample.size() < 2) return false;
  if (starts_with_bytes(sample, 0xFF, 0xFE)) {
    // FF FE 00 00 is the mark of UTF-32 little-endian.
    const bool utf32_mark = sample.size() >= 4 && byte_of(sample, 2) == 0 && byte_of(sample, 3) == 0;
    return !utf32_mark;
  }
  if (sample.size() % 2 != 0) return false;
  // 8-bit text has no zero bytes, so without a zero high byte somewhere the
  // sample is not taken for UTF-16, however well its byte pairs read as CJK.
  bool anchored = false;
  for (std::size_t index = 0; index < sample.size(); index += 2) {
    const auto unit = static_cast<std::uint16_t>(byte_of(sample, index) | (byte_of(sample, index + 1) << 8));
    if (is_ascii_anchor(unit)) {
      anchored = true;
    } else if (!is_latin1_letter_or_sign(unit) && !is_cjk_unit(unit)) {
      return false;
    }
  }
  return anchored;
}

}  // namespace tarnlow
