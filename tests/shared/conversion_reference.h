#pragma once

// The conversions written from the definitions of the encodings, not from the
// program's code, so that a mistake in one does not hide in the other: code page
// 936 read from the project's data file, four-byte sequences from glibc's GB18030
// converter, UTF-8 from Unicode's Table 3-7.

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifndef TARNLOW_CP936_DATA
#error "TARNLOW_CP936_DATA must name data/cp936-to-unicode.tsv"
#endif

namespace tarnlow::reference {

// The data file as read here, apart from the table generated from it at build
// time, so that the tests check that table against its source.
struct Cp936Data {
  std::vector<std::pair<std::string, char16_t>> entries;  // bytes -> unit, in file order
  std::array<std::optional<char16_t>, 256> single;
  std::vector<std::optional<char16_t>> pairs = std::vector<std::optional<char16_t>>(0x10000);  // lead << 8 | trail
  std::map<char16_t, std::string> encode;                                                      // unit -> bytes

  bool holds(char32_t cp) const { return cp < 0x10000 && encode.count(static_cast<char16_t>(cp)) != 0; }
};

inline const Cp936Data& cp936_data() {
  static const Cp936Data data = [] {
    Cp936Data d;
    std::ifstream in(TARNLOW_CP936_DATA);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", TARNLOW_CP936_DATA);
      std::abort();
    }
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      std::string bytes_hex, unit_hex;
      fields >> bytes_hex >> unit_hex;
      const auto unit = static_cast<char16_t>(std::stoul(unit_hex, nullptr, 16));
      const auto value = std::stoul(bytes_hex, nullptr, 16);
      std::string bytes;
      if (bytes_hex.size() == 2) {
        bytes += static_cast<char>(value);
        d.single[value] = unit;
      } else {
        bytes += static_cast<char>(value >> 8);
        bytes += static_cast<char>(value & 0xFF);
        d.pairs[value] = unit;
      }
      d.encode[unit] = bytes;
      d.entries.emplace_back(bytes, unit);
    }
    return d;
  }();
  return data;
}

inline std::string utf8_of(char32_t cp) {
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

inline std::string utf8_of(std::u32string_view cps) {
  std::string out;
  for (char32_t cp : cps) out += utf8_of(cp);
  return out;
}

// Both conversions stop at the first NUL.
inline std::string_view before_nul(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

inline bool is_lead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
inline bool is_trail(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }
inline bool is_digit(unsigned char b) { return b >= 0x30 && b <= 0x39; }

// GB18030's four-byte sequences count through one range, the last byte fastest:
// 81 30 81 30 is the first, 81 30 81 31 the next, 81 30 82 30 the eleventh.
inline std::uint32_t four_byte_index(std::string_view sequence) {
  const auto b = [&](int k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(sequence[k])); };
  return (((b(0) - 0x81) * 10 + (b(1) - 0x30)) * 126 + (b(2) - 0x81)) * 10 + (b(3) - 0x30);
}

// glibc's GB18030 converter: a decoder written apart from the program's and from
// ICU's, whose tables the program's four-byte BMP part is read from. Its one- and
// two-byte part is not code page 936 as Windows maps it: 80 and FF are no
// characters there, A2E3 is U+20AC, and the codes Windows keeps in private use at
// A6D9-A6F3, A8BC-A8BF, A989-A995 and FE50-FEA0 name real characters. So only
// four-byte sequences are compared with it.
inline std::optional<char32_t> glibc_gb18030(std::string_view sequence) {
  static const iconv_t converter = [] {
    const iconv_t opened = iconv_open("UTF-32BE", "GB18030");
    if (opened == reinterpret_cast<iconv_t>(-1)) {
      std::fprintf(stderr, "glibc has no GB18030 converter: %s\n", std::strerror(errno));
      std::abort();
    }
    return opened;
  }();
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char in[4];
  std::memcpy(in, sequence.data(), 4);
  unsigned char out[8];
  char* in_at = in;
  char* out_at = reinterpret_cast<char*>(out);
  std::size_t in_left = 4;
  std::size_t out_left = sizeof out;
  if (iconv(converter, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1) || in_left != 0 ||
      out_left != sizeof out - 4) {
    return std::nullopt;
  }
  return static_cast<char32_t>(out[0] << 24 | out[1] << 16 | out[2] << 8 | out[3]);
}

// The four-byte codes glibc leaves empty although the 2005 edition of GB18030 gives
// them a character: glibc reads U+9FB4-U+9FBB and U+FE10-U+FE19 at two-byte codes
// (FE59..., A6D9...) that Windows keeps in private use, so in a code page 936 file
// only these four-byte codes can name them, and the program reads them as ICU's
// converter and the 2005 edition do. Each run is consecutive in codes and characters.
struct FourByteRun {
  std::string_view first;
  char32_t character;
  std::uint32_t count;
};
inline constexpr FourByteRun kGlibcLeavesEmpty[] = {
    {"\x82\x35\x90\x37", U'\u9FB4', 8},
    {"\x84\x31\x82\x36", U'\uFE10', 10},
};

inline char32_t reference_four_byte(std::string_view sequence) {
  if (const auto glibc = glibc_gb18030(sequence)) return *glibc;
  const std::uint32_t index = four_byte_index(sequence);
  for (const FourByteRun& run : kGlibcLeavesEmpty) {
    const std::uint32_t first = four_byte_index(run.first);
    if (index >= first && index - first < run.count) return run.character + (index - first);
  }
  return U'\uFFFD';
}

// Code page 936 -> code points, by the project's rules: one and two bytes from the
// data file, four-byte sequences as GB18030 reads them.
inline std::u32string reference_ansi_code_points(std::string_view s) {
  s = before_nul(s);
  const Cp936Data& data = cp936_data();
  const auto at = [&](std::size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0; };
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char b = at(i);
    if (!is_lead(b)) {
      out += *data.single[b];
      i += 1;
    } else if (is_trail(at(i + 1))) {
      out += *data.pairs[b << 8 | at(i + 1)];
      i += 2;
    } else if (is_digit(at(i + 1)) && is_lead(at(i + 2)) && is_digit(at(i + 3))) {
      out += reference_four_byte(s.substr(i, 4));
      i += 4;
    } else {
      out += U'\uFFFD';
      i += 1;
    }
  }
  return out;
}

// UTF-8 -> code points, U+FFFD per maximal ill-formed subpart: the longest run of
// bytes from a lead on that still begins a well-formed sequence, or one byte.
inline std::u32string reference_utf8_code_points(std::string_view s) {
  struct Row {
    unsigned char lead_low, lead_high, second_low, second_high;
    int length;
  };
  static constexpr Row kTable3_7[] = {
      {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
      {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
      {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
  };
  s = before_nul(s);
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  std::u32string out;
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char b = at(i);
    if (b < 0x80) {
      out += b;
      ++i;
      continue;
    }
    const Row* row = nullptr;
    for (const Row& r : kTable3_7)
      if (b >= r.lead_low && b <= r.lead_high) row = &r;
    if (!row) {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    // How many bytes, from the lead on, can still begin a well-formed sequence.
    int good = 1;
    if (i + 1 < s.size() && at(i + 1) >= row->second_low && at(i + 1) <= row->second_high) {
      good = 2;
      while (good < row->length && i + good < s.size() && (at(i + good) & 0xC0) == 0x80) ++good;
    }
    if (good == row->length) {
      char32_t cp = b & (0x7F >> row->length);
      for (int k = 1; k < row->length; ++k) cp = (cp << 6) | (at(i + k) & 0x3F);
      out += cp;
    } else {
      out += U'\uFFFD';
    }
    i += static_cast<std::size_t>(good);
  }
  return out;
}

// Code points -> code page 936 bytes by the data file; nothing when one is missing.
inline std::optional<std::string> reference_ansi_of(std::u32string_view cps) {
  const Cp936Data& data = cp936_data();
  std::string out;
  for (char32_t cp : cps) {
    if (!data.holds(cp)) return std::nullopt;
    out += data.encode.at(static_cast<char16_t>(cp));
  }
  return out;
}

}  // namespace tarnlow::reference
