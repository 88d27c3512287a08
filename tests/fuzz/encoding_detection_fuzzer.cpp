// detect_encoding, looks_like_utf8 and looks_like_utf16 on any bytes: the walk of
// looks_like_utf8 against a plain reading of its rule, the order of the tests in
// detect_encoding, and the promise that 8-bit text is never taken for UTF-16.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "loading/encoding_detection.h"

namespace {

using tarnlow::EncodingCode;

bool is_continuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

// The first byte from 0x80 up decides, unless it is a two-byte lead followed by a
// continuation byte, which the walk passes over. Continuation bytes cut off by the
// end of the bytes are not asked for, but a lead byte needs at least one.
bool reference_looks_like_utf8(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return true;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t announced = 0;
    if (lead >= 0xC0 && lead <= 0xDF) announced = 1;
    else if (lead >= 0xE0 && lead <= 0xEF) announced = 2;
    else if (lead >= 0xF0 && lead <= 0xF7) announced = 3;
    else return false;
    const std::string_view after = bytes.substr(i + 1, announced);
    if (after.empty()) return false;
    if (!std::all_of(after.begin(), after.end(), [](char c) { return is_continuation(static_cast<unsigned char>(c)); })) {
      return false;
    }
    if (announced > 1) return true;
    i += 2;
  }
  return false;
}

EncodingCode reference_detect(std::string_view sample) {
  if (sample.starts_with("\xEF\xBB\xBF")) return EncodingCode::utf8;
  if (sample.starts_with("\xFF\xFE")) return EncodingCode::utf16_le;
  if (sample.starts_with("\xFE\xFF")) return EncodingCode::utf16_be;
  if (tarnlow::looks_like_utf16(sample)) return EncodingCode::utf16_le;
  if (tarnlow::looks_like_utf8(sample)) return EncodingCode::utf8;
  return EncodingCode::ansi;
}

// UTF-16 little-endian units of printable ASCII, one for each input byte.
std::string ascii_as_utf16le(std::string_view bytes) {
  std::string units;
  for (char c : bytes) {
    units.push_back(static_cast<char>(0x20 + static_cast<unsigned char>(c) % 0x5F));
    units.push_back('\0');
  }
  return units;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  FUZZ_CHECK(tarnlow::looks_like_utf8(bytes) == reference_looks_like_utf8(bytes));

  // The load gives detection at most ENCODING_SAMPLE bytes.
  const std::string_view sample = bytes.substr(0, tarnlow::ENCODING_SAMPLE);
  FUZZ_CHECK(tarnlow::detect_encoding(sample) == reference_detect(sample));
  const bool eight_bit_text = !sample.starts_with("\xFF\xFE") && sample.find('\0') == std::string_view::npos;
  if (eight_bit_text) FUZZ_CHECK(!tarnlow::looks_like_utf16(sample));

  const std::string utf16_text = ascii_as_utf16le(bytes.substr(0, tarnlow::ENCODING_SAMPLE / 2));
  if (!utf16_text.empty()) FUZZ_CHECK(tarnlow::detect_encoding(utf16_text) == EncodingCode::utf16_le);
  return 0;
}
