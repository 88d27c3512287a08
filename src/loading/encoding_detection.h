#pragma once

#include <cstddef>
#include <string_view>

#include "base/encoding_code.h"

namespace tarnlow {

inline constexpr std::size_t ENCODING_SAMPLE = 10;

// Decides the encoding from the first ENCODING_SAMPLE bytes of a file (fewer when
// the file is shorter): byte-order marks, then the UTF-16 text test, then the
// UTF-8 walk; ANSI (code page 936) when nothing else answers.
EncodingCode detect_encoding(std::string_view sample);

// True when the first non-ASCII byte starts a well-formed UTF-8 sequence (or the
// bytes start with the UTF-8 mark). Pure ASCII is not UTF-8 for this test.
bool looks_like_utf8(std::string_view bytes);

// A conservative test for UTF-16 little-endian text without relying on a
// platform: 8-bit text (ASCII, GBK, UTF-8) never passes.
bool looks_like_utf16(std::string_view sample);

}  // namespace tarnlow
