#pragma once

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

#include "base/encoding_code.h"
#include "shared/utf8_reference.h"

namespace tarnlow::reference {

// The units a UTF-16 text sample may hold: ASCII text (tab, LF, CR and the
// printable characters), Latin-1 letters and signs, and CJK (symbols and
// punctuation, unified ideographs, half- and full-width forms). Only the ASCII
// ones show that the pairs of bytes are text rather than 8-bit characters.
struct TextUnits {
  char16_t first;
  char16_t last;
  bool ascii;
};
inline constexpr TextUnits kUtf16TextUnits[] = {
    {u'\t', u'\n', true},    {u'\r', u'\r', true},    {u' ', u'~', true},      {0x00A0, 0x00FF, false},
    {0x3000, 0x303F, false}, {0x4E00, 0x9FFF, false}, {0xFF01, 0xFFEF, false},
};

// Whether a sample reads as UTF-16 little-endian text: it opens with the UTF-16
// mark FF FE that is not UTF-32's FF FE 00 00, or it is whole units, every one of
// them text and at least one ASCII.
inline bool reads_as_utf16_text(std::string_view sample) {
  if (sample.starts_with("\xFF\xFE")) return !sample.starts_with(std::string_view("\xFF\xFE\0\0", 4));
  if (sample.size() % 2 != 0) return false;
  std::vector<const TextUnits*> kinds;
  for (std::size_t i = 0; i + 1 < sample.size(); i += 2) {
    const auto unit =
        static_cast<char16_t>(static_cast<unsigned char>(sample[i]) + 256 * static_cast<unsigned char>(sample[i + 1]));
    const auto* kind =
        std::find_if(std::begin(kUtf16TextUnits), std::end(kUtf16TextUnits),
                     [unit](const TextUnits& units) { return unit >= units.first && unit <= units.last; });
    kinds.push_back(kind == std::end(kUtf16TextUnits) ? nullptr : kind);
  }
  return std::ranges::none_of(kinds, [](const TextUnits* kind) { return kind == nullptr; }) &&
         std::ranges::any_of(kinds, [](const TextUnits* kind) { return kind->ascii; });
}

// The encoding of a whole content: a byte-order mark decides first; then the
// UTF-16 text test on the first ten bytes; then the plain UTF-8 reading of all
// of it; and what is left is code page 936.
inline EncodingCode detected_encoding(std::string_view content) {
  if (content.starts_with("\xEF\xBB\xBF")) return EncodingCode::utf8;
  if (content.starts_with("\xFF\xFE")) return EncodingCode::utf16_le;
  if (content.starts_with("\xFE\xFF")) return EncodingCode::utf16_be;
  if (reads_as_utf16_text(content.substr(0, 10))) return EncodingCode::utf16_le;
  return says_utf8(read_as_utf8(content)) ? EncodingCode::utf8 : EncodingCode::ansi;
}

}  // namespace tarnlow::reference
