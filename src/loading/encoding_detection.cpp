#include "loading/encoding_detection.h"

#include <algorithm>
#include <cstdint>

namespace tarnlow {
namespace {

std::uint8_t byte_of(std::string_view bytes, std::size_t index) { return static_cast<std::uint8_t>(bytes[index]); }

bool starts_with_bytes(std::string_view bytes, std::uint8_t first, std::uint8_t second) {
  return bytes.size() >= 2 && byte_of(bytes, 0) == first && byte_of(bytes, 1) == second;
}

bool is_continuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

// How many continuation bytes a lead byte announces; -1 for a byte that cannot
// start a sequence.
int continuations_after(std::uint8_t lead) {
  if (lead >= 0xC0 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF7) return 3;
  return -1;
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

EncodingCode detect_encoding(std::string_view sample) {
  const bool opens_like_utf8_mark = sample.size() >= 3 && starts_with_bytes(sample, 0xEF, 0xBB);
  if (opens_like_utf8_mark) {
    if (byte_of(sample, 2) == 0xBF) return EncodingCode::utf8;
  } else if (starts_with_bytes(sample, 0xFF, 0xFE)) {
    return EncodingCode::utf16_le;
  } else if (starts_with_bytes(sample, 0xFE, 0xFF)) {
    return EncodingCode::utf16_be;
  }
  if (looks_like_utf16(sample)) return EncodingCode::utf16_le;
  if (looks_like_utf8(sample)) return EncodingCode::utf8;
  return EncodingCode::ansi;
}

bool looks_like_utf8(std::string_view bytes) {
  if (bytes.empty()) return false;
  if (bytes.size() >= 3 && starts_with_bytes(bytes, 0xEF, 0xBB) && byte_of(bytes, 2) == 0xBF) return true;
  std::size_t index = 0;
  while (index < bytes.size()) {
    const std::uint8_t lead = byte_of(bytes, index);
    if (lead < 0x80) {
      ++index;
      continue;
    }
    const int announced = continuations_after(lead);
    if (announced < 0) return false;
    // The sample may end inside a sequence: the continuation bytes that are there
    // decide, and a lead byte with none after it decides nothing.
    const auto present = std::min<std::size_t>(static_cast<std::size_t>(announced), bytes.size() - index - 1);
    if (present == 0) return false;
    for (std::size_t k = 1; k <= present; ++k) {
      if (!is_continuation(byte_of(bytes, index + k))) return false;
    }
    // A two-byte sequence is passed over; a longer one decides.
    if (announced > 1) return true;
    index += 2;
  }
  return false;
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
