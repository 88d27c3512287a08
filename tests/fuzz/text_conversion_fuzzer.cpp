// The conversions on any bytes: nothing crashes, code-page-936 output is valid
// code page 936 by the project's data file, UTF-8 output is well-formed UTF-8, the
// fused paths equal the way through UTF-16, valid code page 936 survives the round
// trip through UTF-8, and appending a view of the output string to itself works.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "base/text_conversion.h"
#include "well_formed_utf8.h"

#ifndef TARNLOW_CP936_DATA
#error "TARNLOW_CP936_DATA must name data/cp936-to-unicode.tsv"
#endif

namespace {

using tarnlow::CodePage;

// Which byte sequences are characters of code page 936 and which code points it
// holds, read from the data file rather than from the tables the converters are
// generated from.
class Cp936Characters {
 public:
  Cp936Characters() : single_(256, false), double_(65536, false), code_points_(65536, false) {
    std::ifstream file(TARNLOW_CP936_DATA);
    FUZZ_CHECK(file.is_open());
    for (std::string line; std::getline(file, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      std::string bytes_hex;
      std::string unit_hex;
      fields >> bytes_hex >> unit_hex;
      const unsigned long code = std::strtoul(bytes_hex.c_str(), nullptr, 16);
      if (bytes_hex.size() == 2) single_[code] = true;
      if (bytes_hex.size() == 4) double_[code] = true;
      code_points_[std::strtoul(unit_hex.c_str(), nullptr, 16)] = true;
    }
  }

  // Well-formed UTF-8 with each character that code page 936 lacks replaced by '?'.
  std::string representable_part(std::string_view utf8) const {
    std::string kept;
    for (std::size_t i = 0; i < utf8.size();) {
      const auto lead = static_cast<unsigned char>(utf8[i]);
      const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      char32_t code_point = length == 1 ? lead : lead & (0x7F >> length);
      for (std::size_t k = 1; k < length; ++k) code_point = code_point << 6 | (utf8[i + k] & 0x3F);
      if (code_point < code_points_.size() && code_points_[code_point]) {
        kept.append(utf8.substr(i, length));
      } else {
        kept.push_back('?');
      }
      i += length;
    }
    return kept;
  }

  // Valid text: every byte starts a character of the table, and the text holds no NUL.
  bool valid_text(std::string_view text) const {
    for (std::size_t i = 0; i < text.size();) {
      const auto first = static_cast<unsigned char>(text[i]);
      if (first == 0) return false;
      if (single_[first]) {
        i += 1;
      } else if (i + 1 < text.size() && double_[first << 8 | static_cast<unsigned char>(text[i + 1])]) {
        i += 2;
      } else {
        return false;
      }
    }
    return true;
  }

 private:
  std::vector<bool> single_;
  std::vector<bool> double_;
  std::vector<bool> code_points_;
};

const Cp936Characters& cp936() {
  static const Cp936Characters characters;
  return characters;
}

bool valid_in(CodePage code_page, std::string_view text) {
  return code_page == CodePage::utf8 ? tarnlow::fuzz::well_formed_utf8(text) : cp936().valid_text(text);
}

std::string_view before_nul(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

// to_utf16's output: empty, or whole units ending with the one zero unit.
bool terminated_units(std::string_view units) {
  if (units.empty()) return true;
  if (units.size() % 2 != 0 || !units.ends_with(std::string_view("\0\0", 2))) return false;
  for (std::size_t i = 0; i + 2 < units.size(); i += 2) {
    if (units[i] == 0 && units[i + 1] == 0) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const std::string ansi = tarnlow::utf8_to_ansi(bytes);
  const std::string utf8 = tarnlow::ansi_to_utf8(bytes);
  FUZZ_CHECK(valid_in(CodePage::ansi, ansi));
  FUZZ_CHECK(valid_in(CodePage::utf8, utf8));
  FUZZ_CHECK(ansi == tarnlow::from_utf16(tarnlow::to_utf16(bytes, CodePage::utf8), CodePage::ansi));
  FUZZ_CHECK(utf8 == tarnlow::from_utf16(tarnlow::to_utf16(bytes, CodePage::ansi), CodePage::utf8));
  FUZZ_CHECK(ansi == tarnlow::utf8_to_ansi(before_nul(bytes)));

  // Code page 936 maps each character to its own code point, so valid text comes back unchanged.
  FUZZ_CHECK(tarnlow::utf8_to_ansi(tarnlow::ansi_to_utf8(ansi)) == ansi);
  if (valid_in(CodePage::utf8, before_nul(bytes))) {
    FUZZ_CHECK(tarnlow::ansi_to_utf8(ansi) == cp936().representable_part(before_nul(bytes)));
  }

  for (const CodePage code_page : {CodePage::utf8, CodePage::ansi}) {
    const std::string units = tarnlow::to_utf16(bytes, code_page);
    FUZZ_CHECK(terminated_units(units));
    // Any units at all, lone surrogates and an odd last byte included.
    FUZZ_CHECK(valid_in(code_page, tarnlow::from_utf16(bytes, code_page)));
    FUZZ_CHECK(valid_in(code_page, tarnlow::from_utf16(units, code_page)));
  }
  std::u16string units(size / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
  FUZZ_CHECK(valid_in(CodePage::ansi, tarnlow::utf16_to_ansi(units)));
  FUZZ_CHECK(tarnlow::utf16_to_ansi(tarnlow::ansi_to_utf16(ansi)) == ansi);

  // The input may be a view into the very string that receives the output.
  std::string grown(bytes);
  tarnlow::append_utf8_as_ansi(grown, grown);
  FUZZ_CHECK(grown == std::string(bytes) + ansi);
  grown.assign(bytes);
  tarnlow::append_ansi_as_utf8(grown, grown);
  FUZZ_CHECK(grown == std::string(bytes) + utf8);
  return 0;
}
