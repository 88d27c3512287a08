// The conversions on any bytes: ansi_to_utf8 reads code page 936 as the project's
// data file and glibc's GB18030 converter read it, utf8_repaired gives one U+FFFD
// per maximal ill-formed subpart, both give well-formed UTF-8, what utf8_in_ansi
// gives comes back through ansi_to_utf8, and appending a view of the output
// string to itself works.

#include <iconv.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_conversion.h"
#include "fuzz_check.h"
#include "well_formed_utf8.h"

#ifndef TARNLOW_CP936_DATA
#error "TARNLOW_CP936_DATA must name data/cp936-to-unicode.tsv"
#endif

namespace {

constexpr char32_t kReplacement = 0xFFFD;

std::string utf8_of(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

std::string_view before_nul(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

bool in(unsigned char b, unsigned char low, unsigned char high) { return b >= low && b <= high; }

// Code page 936 as the data file has it, read here rather than from the tables the
// converters are generated from.
class Cp936Table {
 public:
  Cp936Table() : single_(256), pairs_(65536), held_(65536, false) {
    std::ifstream file(TARNLOW_CP936_DATA);
    FUZZ_CHECK(file.is_open());
    for (std::string line; std::getline(file, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      std::string bytes_hex;
      std::string unit_hex;
      fields >> bytes_hex >> unit_hex;
      const unsigned long code = std::strtoul(bytes_hex.c_str(), nullptr, 16);
      const auto unit = static_cast<char32_t>(std::strtoul(unit_hex.c_str(), nullptr, 16));
      (bytes_hex.size() == 2 ? single_ : pairs_)[code] = unit;
      held_[unit] = true;
    }
  }

  std::optional<char32_t> single(unsigned char b) const { return single_[b]; }
  std::optional<char32_t> pair(unsigned char lead, unsigned char trail) const { return pairs_[lead << 8 | trail]; }
  bool holds(char32_t cp) const { return cp < held_.size() && held_[cp]; }

 private:
  std::vector<std::optional<char32_t>> single_;
  std::vector<std::optional<char32_t>> pairs_;
  std::vector<bool> held_;
};

const Cp936Table& cp936() {
  static const Cp936Table table;
  return table;
}

// glibc's converter for a four-byte sequence. glibc leaves two runs of codes empty
// that GB18030-2005 (and so the program) reads as U+9FB4-U+9FBB and U+FE10-U+FE19:
// it reads those characters at two-byte codes that Windows keeps in private use.
char32_t gb18030_four_byte(std::string_view sequence) {
  static const iconv_t converter = iconv_open("UTF-32BE", "GB18030");
  FUZZ_CHECK(converter != reinterpret_cast<iconv_t>(-1));
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char input[4];
  std::memcpy(input, sequence.data(), 4);
  unsigned char output[8];
  char* in_at = input;
  char* out_at = reinterpret_cast<char*>(output);
  std::size_t in_left = 4;
  std::size_t out_left = sizeof output;
  if (iconv(converter, &in_at, &in_left, &out_at, &out_left) != static_cast<std::size_t>(-1) && in_left == 0 &&
      out_left == sizeof output - 4) {
    return static_cast<char32_t>(output[0] << 24 | output[1] << 16 | output[2] << 8 | output[3]);
  }
  const auto b = [&](int k) { return static_cast<unsigned>(static_cast<unsigned char>(sequence[k])); };
  const unsigned code = b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
  if (code >= 0x82359037 && code <= 0x82359039) return 0x9FB4 + (code - 0x82359037);
  if (code >= 0x82359130 && code <= 0x82359134) return 0x9FB7 + (code - 0x82359130);
  if (code >= 0x84318236 && code <= 0x84318239) return 0xFE10 + (code - 0x84318236);
  if (code >= 0x84318330 && code <= 0x84318335) return 0xFE14 + (code - 0x84318330);
  return kReplacement;
}

// Code page 936 to UTF-8 by the rules, from the data file and glibc.
std::string reference_ansi_to_utf8(std::string_view bytes) {
  bytes = before_nul(bytes);
  const auto at = [&](std::size_t k) { return k < bytes.size() ? static_cast<unsigned char>(bytes[k]) : 0; };
  const auto lead = [](unsigned char b) { return in(b, 0x81, 0xFE); };
  const auto digit = [](unsigned char b) { return in(b, 0x30, 0x39); };
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char b = at(i);
    if (!lead(b)) {
      out += utf8_of(*cp936().single(b));
      i += 1;
    } else if (in(at(i + 1), 0x40, 0xFE) && at(i + 1) != 0x7F) {
      out += utf8_of(*cp936().pair(b, at(i + 1)));
      i += 2;
    } else if (digit(at(i + 1)) && lead(at(i + 2)) && digit(at(i + 3))) {
      out += utf8_of(gb18030_four_byte(bytes.substr(i, 4)));
      i += 4;
    } else {
      out += utf8_of(kReplacement);
      i += 1;
    }
  }
  return out;
}

// Whether every byte of the text is a one-byte character or the lead of a two-byte one.
bool one_and_two_byte_characters(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (cp936().single(b)) {
      i += 1;
    } else if (i + 1 < text.size() && cp936().pair(b, static_cast<unsigned char>(text[i + 1]))) {
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}

// UTF-8 with each maximal ill-formed subpart replaced: the longest run of bytes
// from a lead on that still begins a well-formed sequence (Unicode's Table 3-7),
// or one byte.
std::u32string reference_code_points(std::string_view bytes) {
  bytes = before_nul(bytes);
  const auto at = [&](std::size_t k) { return k < bytes.size() ? static_cast<unsigned char>(bytes[k]) : 0; };
  std::u32string out;
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char b = at(i);
    int length = 0;
    unsigned char second_low = 0x80;
    unsigned char second_high = 0xBF;
    if (b < 0x80) length = 1;
    else if (in(b, 0xC2, 0xDF)) length = 2;
    else if (in(b, 0xE0, 0xEF)) length = 3;
    else if (in(b, 0xF0, 0xF4)) length = 4;
    if (b == 0xE0) second_low = 0xA0;
    if (b == 0xED) second_high = 0x9F;
    if (b == 0xF0) second_low = 0x90;
    if (b == 0xF4) second_high = 0x8F;
    int good = 1;
    if (length > 1 && in(at(i + 1), second_low, second_high)) {
      good = 2;
      while (good < length && in(at(i + good), 0x80, 0xBF)) ++good;
    }
    if (length > 0 && good == length) {
      char32_t cp = length == 1 ? b : b & (0x7F >> length);
      for (int k = 1; k < length; ++k) cp = cp << 6 | (at(i + k) & 0x3F);
      out += cp;
    } else {
      out += kReplacement;
    }
    i += static_cast<std::size_t>(good);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string_view text = before_nul(bytes);

  const std::string from_ansi = tarnlow::ansi_to_utf8(bytes);
  FUZZ_CHECK(tarnlow::fuzz::well_formed_utf8(from_ansi));
  FUZZ_CHECK(from_ansi == reference_ansi_to_utf8(bytes));

  const std::string repaired = tarnlow::utf8_repaired(bytes);
  const std::u32string code_points = reference_code_points(bytes);
  std::string expected_repair;
  for (const char32_t cp : code_points) expected_repair += utf8_of(cp);
  FUZZ_CHECK(tarnlow::fuzz::well_formed_utf8(repaired));
  FUZZ_CHECK(repaired == expected_repair);
  FUZZ_CHECK(tarnlow::utf8_repaired(repaired) == repaired);

  // Bytes come from utf8_in_ansi exactly when the text is UTF-8 whose every
  // character code page 936 holds, and they read back as that text.
  bool held = repaired == text;
  for (const char32_t cp : code_points) held = held && cp936().holds(cp);
  const std::optional<std::string> in_ansi = tarnlow::utf8_in_ansi(text);
  FUZZ_CHECK(in_ansi.has_value() == held);
  if (in_ansi) FUZZ_CHECK(tarnlow::ansi_to_utf8(*in_ansi) == text);
  // Code page 936 text of one- and two-byte characters comes back unchanged: the
  // data file maps one to one.
  if (one_and_two_byte_characters(text)) FUZZ_CHECK(tarnlow::utf8_in_ansi(from_ansi) == text);

  // The input may be a view into the very string that receives the output.
  std::string grown(bytes);
  tarnlow::append_ansi_as_utf8(grown, grown);
  FUZZ_CHECK(grown == std::string(bytes) + from_ansi);
  grown.assign(bytes);
  tarnlow::append_utf8_repaired(grown, grown);
  FUZZ_CHECK(grown == std::string(bytes) + repaired);
  return 0;
}
