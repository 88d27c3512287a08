/*
 * Tests conversions between code page 936, UTF-8 and UTF-16, where to_utf16 and from_utf16 carry
 * UTF-16 as little-endian bytes and the other functions take or give strings directly. Reference
 * decoders built here, from the data file named by TARNLOW_CP936_DATA and from the UTF-8
 * well-formedness table, give independent expected results. Table tests walk every data entry and
 * every lead byte, vector tests pin literal cases, and differential tests check the fused
 * conversions against the round trip through UTF-16 and against the references. Thread tests
 * convert concurrently, including a first use in a fresh process.
 */
#include "base/text_conversion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <latch>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef TARNLOW_CP936_DATA
#error "TARNLOW_CP936_DATA must name data/cp936-to-unicode.tsv"
#endif

namespace tarnlow {
namespace {

using namespace std::string_literals;  // "..."s keeps embedded NULs

// Formats bytes as uppercase hex pairs split by spaces for failure traces, e.g. "\xD6\xD0" becomes
// "D6 D0". An empty input shows as "(empty)" so the trace is never blank.
std::string hex(std::string_view s) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out.empty() ? "(empty)" : out;
}

// Prints each unit as U+ with unpadded uppercase hex and a trailing space, e.g. U+4E2D gives
// "U+4E2D ".
std::string hex16(std::u16string_view s) {
  std::ostringstream out;
  out << std::hex << std::uppercase;
  for (char16_t u : s) out << "U+" << static_cast<unsigned>(u) << ' ';
  return out.str();
}

// UTF-16 little-endian bytes of units, without terminator.
std::string le(std::u16string_view units) {
  std::string out;
  for (char16_t u : units) {
    // Low byte first, so U+4E2D becomes the bytes 2D 4E.
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

// What to_utf16 gives for these units: the bytes plus one zero unit, or nothing.
std::string le_terminated(std::u16string_view units) { return units.empty() ? std::string() : le(units) + "\0\0"s; }

std::u16string units_of_le(std::string_view bytes) {
  std::u16string out;
  // Only whole pairs are read; a final odd byte is dropped.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    out += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
  return out;
}

// Encodes by range without rejecting surrogates, so 0xD800 yields the ill-formed bytes ED A0 80
// that the absent-code-point test relies on. For 0x20AC: E0|2 = E2, 80|02 = 82, 80|2C = AC.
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

void append_utf16(char32_t cp, std::u16string& out) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    // For U+1F600, 0x1F600 - 0x10000 = 0xF600; its top ten bits 0x3D give D83D and its low ten
    // bits 0x200 give DE00.
    out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
  }
}

// The data file as read here, apart from the table generated from it at build
// time, so that the tests check that table against its source.
struct Cp936Data {
  std::vector<std::pair<std::string, char16_t>> entries;  // bytes -> unit, in file order
  // Set only by entries written as one byte; bytes that appear only as pair leads stay empty.
  std::optional<char16_t> single[256];
  std::map<int, char16_t> pairs;        // lead << 8 | trail -> unit
  // A later entry for the same unit overwrites an earlier one, so a size below entries.size()
  // reveals a unit listed twice.
  std::map<char16_t, std::string> encode;  // unit -> bytes
};

const Cp936Data& cp936_data() {
  // Built once on first call as a function-local static, so concurrent first calls still
  // initialise it once by the language's rules.
  static const Cp936Data data = [] {
    Cp936Data d;
    // A file that cannot be opened leaves every container empty, and the entry count test then
    // fails with a message naming the path.
    std::ifstream in(TARNLOW_CP936_DATA);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      std::string bytes_hex, unit_hex;
      fields >> bytes_hex >> unit_hex;
      // Each line gives a hex byte field then a hex unit. std::stoul throws on a field that is not
      // hex, which fails whichever test first touches the data.
      const auto unit = static_cast<char16_t>(std::stoul(unit_hex, nullptr, 16));
      const auto value = std::stoul(bytes_hex, nullptr, 16);
      std::string bytes;
      // Two hex digits mean one byte; a longer field is split into lead and trail, e.g. D6D0
      // becomes bytes D6 D0 keyed 0xD6D0.
      if (bytes_hex.size() == 2) {
        bytes += static_cast<char>(value);
        d.single[value] = unit;
      } else {
        bytes += static_cast<char>(value >> 8);
        bytes += static_cast<char>(value & 0xFF);
        d.pairs[static_cast<int>(value)] = unit;
      }
      d.encode[unit] = bytes;
      d.entries.emplace_back(bytes, unit);
    }
    return d;
  }();
  return data;
}

// Leads are 0x81 to 0xFE, 126 values; trails are 0x40 to 0xFE without 0x7F, 190 values. That makes
// 126 × 190 = 23940 possible pairs.
bool is_lead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool is_trail(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

// The reference decoders are written from the definitions of the encodings, not
// from the module's code, so that a mistake in one does not hide in the other.

// Code page 936 -> UTF-16 units, by the project's rules, from the data file.
std::u16string reference_ansi_units(std::string_view s) {
  const Cp936Data& data = cp936_data();
  std::u16string out;
  // Decoding ends at the first NUL byte.
  for (std::size_t i = 0; i < s.size() && s[i] != '\0'; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (!is_lead(b)) {
      // Every byte that is not a lead is expected to have a one-byte entry: 256 − 126 = 130, which
      // matches 24070 entries less 23940 pairs.
      out += *data.single[b];
    } else if (i + 1 < s.size() && is_trail(static_cast<unsigned char>(s[i + 1]))) {
      // at() throws when a valid lead and trail have no entry, so a gap in the data becomes a test
      // failure.
      out += data.pairs.at(b << 8 | static_cast<unsigned char>(s[i + 1]));
      ++i;
    } else {
      // A lead without a valid trail becomes one U+FFFD and consumes only itself, so the next byte
      // is decoded on its own: "\x81," gives U+FFFD then ','.
      out += u'\uFFFD';
    }
  }
  return out;
}

// UTF-8 -> code points, U+FFFD per maximal subpart, from Table 3-7 of the
// Unicode standard (well-formed byte sequences).
std::u32string reference_utf8_code_points(std::string_view s) {
  struct Row {
    unsigned char lead_low, lead_high, second_low, second_high;
    int length;
  };
  static constexpr Row kTable3_7[] = {
      {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
      {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
      {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
  };
  // The input is cut at the first NUL before decoding.
  s = s.substr(0, s.find('\0'));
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
    // Bytes with no row (0x80 to 0xC1 and 0xF5 to 0xFF) each become one U+FFFD.
    if (!row) {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    // How many bytes, from the lead on, can still begin a well-formed sequence.
    int good = 1;
    // Some rows narrow the second byte's range to exclude overlongs, surrogates and values above
    // U+10FFFF. A second byte out of range leaves good at 1, so only the lead is replaced and that
    // byte is examined again. For example, ED A0 80 gives three U+FFFD.
    if (i + 1 < s.size() && at(i + 1) >= row->second_low && at(i + 1) <= row->second_high) {
      good = 2;
      while (good < row->length && i + good < s.size() && (at(i + good) & 0xC0) == 0x80) ++good;
    }
    if (good == row->length) {
      // The lead keeps its low bits under the mask 0x7F >> length: 0x1F, 0x0F or 0x07. For E4 B8
      // AD this gives 4, then 4 << 6 | 0x38 = 0x138, then 0x138 << 6 | 0x2D = 0x4E2D.
      char32_t cp = b & (0x7F >> row->length);
      for (int k = 1; k < row->length; ++k) cp = (cp << 6) | (at(i + k) & 0x3F);
      out += cp;
    } else {
      // A cut sequence is one U+FFFD for all its good bytes: E4 B8 then 'A' gives U+FFFD, then
      // 'A'.
      out += U'\uFFFD';
    }
    i += static_cast<std::size_t>(good);
  }
  return out;
}

std::u16string reference_utf8_units(std::string_view s) {
  std::u16string out;
  for (char32_t cp : reference_utf8_code_points(s)) append_utf16(cp, out);
  return out;
}

// Code points -> code page 936 bytes by the data file; '?' for what it lacks.
std::string reference_ansi_of(std::u32string_view cps) {
  const Cp936Data& data = cp936_data();
  std::string out;
  for (char32_t cp : cps) {
    // Code points above U+FFFF are not looked up, so each becomes a single '?'.
    const auto it = cp < 0x10000 ? data.encode.find(static_cast<char16_t>(cp)) : data.encode.end();
    out += it == data.encode.end() ? "?" : it->second;
  }
  return out;
}

TEST(TextConversionTable, DataFileHasEveryPosition) {
  const Cp936Data& data = cp936_data();
  // 24070 entries are the 23940 pairs plus the 130 single bytes.
  ASSERT_EQ(data.entries.size(), 24070u) << "cannot read " << TARNLOW_CP936_DATA << "?";
  EXPECT_EQ(data.pairs.size(), 23940u);
  EXPECT_EQ(data.encode.size(), 24070u) << "the table must be one-to-one";
}

TEST(TextConversionTable, EveryEntryDecodes) {
  for (const auto& [bytes, unit] : cp936_data().entries) {
    SCOPED_TRACE(hex(bytes));
    if (bytes == "\0"s) {  // NUL ends every conversion
      EXPECT_EQ(ansi_to_utf16(bytes), u"");
      EXPECT_EQ(to_utf16(bytes, CodePage::ansi), "");
      continue;
    }
    EXPECT_EQ(ansi_to_utf16(bytes), std::u16string(1, unit));
    EXPECT_EQ(to_utf16(bytes, CodePage::ansi), le_terminated(std::u16string(1, unit)));
    EXPECT_EQ(ansi_to_utf8(bytes), utf8_of(unit));
  }
}

TEST(TextConversionTable, EveryEntryEncodes) {
  for (const auto& [bytes, unit] : cp936_data().entries) {
    SCOPED_TRACE(hex(bytes));
    // Unit 0 encodes to nothing because every conversion stops at a zero unit.
    const std::string expected = unit == 0 ? "" : bytes;
    EXPECT_EQ(utf16_to_ansi(std::u16string(1, unit)), expected);
    EXPECT_EQ(from_utf16(le(std::u16string(1, unit)), CodePage::ansi), expected);
    EXPECT_EQ(utf8_to_ansi(utf8_of(unit)), expected);
  }
}

TEST(TextConversionTable, EveryOtherBmpCodePointIsOneQuestionMark) {
  const Cp936Data& data = cp936_data();
  int absent = 0;
  // Starts at 1 because U+0000 ends conversion, so 0xFFFF values are tried.
  for (char32_t cp = 1; cp <= 0xFFFF; ++cp) {
    const auto unit = static_cast<char16_t>(cp);
    if (data.encode.count(unit)) continue;
    SCOPED_TRACE(static_cast<unsigned>(cp));
    ++absent;
    // A surrogate alone is U+FFFD in UTF-16, and its UTF-8 form is ill-formed
    // (three maximal subparts); every other absent code point is one '?'.
    const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    EXPECT_EQ(utf16_to_ansi(std::u16string(1, unit)), "?");
    EXPECT_EQ(utf8_to_ansi(utf8_of(cp)), surrogate ? "???" : "?");
  }
  // encode holds 24070 units including U+0000, so 24069 of the 0xFFFF values from 1 are present
  // and the rest are absent.
  EXPECT_EQ(absent, 0xFFFF - 24069);
}

TEST(TextConversionTable, EveryLeadByteWithEveryFollowingByte) {
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int next = 0; next <= 0xFF; ++next) {
      const std::string bytes{static_cast<char>(lead), static_cast<char>(next)};
      SCOPED_TRACE(hex(bytes));
      const std::u16string expected = reference_ansi_units(bytes);
      // A valid trail gives one unit, and NUL gives only the U+FFFD for the lead. Any other byte
      // (0x01 to 0x3F, 0x7F, 0xFF) gives U+FFFD plus that byte's own unit.
      ASSERT_EQ(expected.size(), is_trail(static_cast<unsigned char>(next)) ? 1u : next == 0 ? 1u : 2u);
      ASSERT_EQ(ansi_to_utf16(bytes), expected);
    }
}

struct Utf8Case {
  const char* name;
  std::string utf8;
  std::u16string utf16;  // what to_utf16 gives, without its terminator
  std::string ansi;      // what utf8_to_ansi gives
};

// Each case gives UTF-8 input, the units to_utf16 gives without its terminator, and the bytes of
// utf8_to_ansi. Each U+FFFD and each character missing from the table becomes '?'.
const Utf8Case kUtf8Cases[] = {
    {"ascii", "abc,123", u"abc,123", "abc,123"},
    {"empty", "", u"", ""},
    {"euro is single byte 80", "\xE2\x82\xAC", u"\u20AC", "\x80"},
    {"zhong", "\xE4\xB8\xAD", u"\u4E2D", "\xD6\xD0"},
    {"zhongwen with ascii", "a\xE4\xB8\xAD\xE6\x96\x87z", u"a\u4E2D\u6587z", "a\xD6\xD0\xCE\xC4z"},
    {"fullwidth zero", "\xEF\xBC\x90", u"\uFF10", "\xA3\xB0"},
    {"ideographic space", "\xE3\x80\x80", u"\u3000", "\xA1\xA1"},
    {"ideographic comma", "\xE3\x80\x81", u"\u3001", "\xA1\xA2"},
    {"e acute is in 936", "\xC3\xA9", u"\u00E9", "\xA8\xA6"},
    {"private use F8F5 is byte FF", "\xEF\xA3\xB5", u"\uF8F5", "\xFF"},
    {"private use E000 is AAA1", "\xEE\x80\x80", u"\uE000", "\xAA\xA1"},
    {"copyright not in 936", "\xC2\xA9", u"\u00A9", "?"},
    {"n tilde not in 936", "\xC3\xB1", u"\u00F1", "?"},
    {"trade mark not in 936", "\xE2\x84\xA2", u"\u2122", "?"},
    {"replacement char not in 936", "\xEF\xBF\xBD", u"\uFFFD", "?"},
    {"emoji is one ?", "\xF0\x9F\x98\x80", u"\U0001F600", "?"},
    {"emoji between ascii", "a\xF0\x9F\x98\x80z", u"a\U0001F600z", "a?z"},
    {"last code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF", "?"},
    {"3-byte cut before ascii", "\xE4\xB8" "A", u"\uFFFDA", "?A"},
    {"3-byte cut at end", "\xE4\xB8", u"\uFFFD", "?"},
    {"lead alone at end", "\xE4", u"\uFFFD", "?"},
    {"2-byte lead before ascii", "\xC3" "A", u"\uFFFDA", "?A"},
    {"overlong C0 AF", "\xC0\xAF", u"\uFFFD\uFFFD", "??"},
    {"overlong C1 BF", "\xC1\xBF", u"\uFFFD\uFFFD", "??"},
    {"overlong E0 80 80", "\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD", "???"},
    {"overlong E0 9F BF", "\xE0\x9F\xBF", u"\uFFFD\uFFFD\uFFFD", "???"},
    {"overlong F0 8F BF BF", "\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD", "????"},
    {"surrogate ED A0 80", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", "???"},
    {"surrogate ED BF BF", "\xED\xBF\xBF", u"\uFFFD\uFFFD\uFFFD", "???"},
    {"surrogate pair in UTF-8", "\xED\xA0\xBD\xED\xB8\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD", "??????"},
    {"above 10FFFF F4 90 80 80", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", "????"},
    {"F5 80 80 80", "\xF5\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", "????"},
    {"FE and FF", "\xFE\xFF", u"\uFFFD\uFFFD", "??"},
    {"lone continuation", "\x80", u"\uFFFD", "?"},
    {"lone continuation between ascii", "a\xBFz", u"a\uFFFDz", "a?z"},
    {"4-byte cut after 3", "\xF0\x9F\x98" "A", u"\uFFFDA", "?A"},
    {"4-byte cut after 2", "\xF0\x9F" "A", u"\uFFFDA", "?A"},
    {"4-byte cut after 1", "\xF0" "A", u"\uFFFDA", "?A"},
    {"4-byte cut at end", "\xF0\x9F\x98", u"\uFFFD", "?"},
    {"cut sequence then lead", "\xE4\xB8\xE4\xB8\xAD", u"\uFFFD\u4E2D", "?\xD6\xD0"},
    // The example of Unicode's "U+FFFD substitution of maximal subparts".
    {"unicode example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
     u"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd", "a???b?c??d"},
    {"nul in the middle", "ab\0cd"s, u"ab", "ab"},
    {"nul first", "\0abc"s, u"", ""},
    {"nul inside a sequence", "\xE4\0\xB8\xAD"s, u"\uFFFD", "?"},
    {"nul after chinese", "\xE4\xB8\xAD\0\xE4\xB8\xAD"s, u"\u4E2D", "\xD6\xD0"},
    {"long ascii then chinese", "0123456789abcdefghij\xE4\xB8\xAD", u"0123456789abcdefghij\u4E2D",
     "0123456789abcdefghij\xD6\xD0"},
    {"invalid byte at 16", "0123456789abcdef\xFF" "0123456789abcdef", u"0123456789abcdef\uFFFD0123456789abcdef",
     "0123456789abcdef?0123456789abcdef"},
};

TEST(TextConversionVectors, Utf8) {
  for (const Utf8Case& c : kUtf8Cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(to_utf16(c.utf8, CodePage::utf8), le_terminated(c.utf16));
    EXPECT_EQ(utf8_to_ansi(c.utf8), c.ansi) << hex(utf8_to_ansi(c.utf8));
    // The round trip through UTF-16 must agree with the fused utf8_to_ansi.
    EXPECT_EQ(from_utf16(to_utf16(c.utf8, CodePage::utf8), CodePage::ansi), c.ansi);
    // Checking the reference on these literals means the differential tests below compare against
    // a verified decoder.
    EXPECT_EQ(reference_utf8_units(c.utf8), c.utf16) << "the test's reference disagrees";
  }
}

struct AnsiCase {
  const char* name;
  std::string ansi;
  std::u16string utf16;  // what ansi_to_utf16 gives
  std::string utf8;      // what ansi_to_utf8 gives
};

// An invalid lead gives U+FFFD, which UTF-8 writes as EF BF BD, and consumes only itself when the
// next byte is no trail.
const AnsiCase kAnsiCases[] = {
    {"ascii", "abc,123", u"abc,123", "abc,123"},
    {"empty", "", u"", ""},
    {"80 is euro", "\x80", u"\u20AC", "\xE2\x82\xAC"},
    {"FF is private use F8F5", "\xFF", u"\uF8F5", "\xEF\xA3\xB5"},
    {"zhong", "\xD6\xD0", u"\u4E2D", "\xE4\xB8\xAD"},
    {"beijing", "\xB1\xB1\xBE\xA9", u"\u5317\u4EAC", "\xE5\x8C\x97\xE4\xBA\xAC"},
    {"fullwidth zero", "\xA3\xB0", u"\uFF10", "\xEF\xBC\x90"},
    {"ideographic space", "\xA1\xA1", u"\u3000", "\xE3\x80\x80"},
    {"user-defined cell AAA1", "\xAA\xA1", u"\uE000", "\xEE\x80\x80"},
    {"trail 80 is valid", "\x81\x80", u"\u4E90", "\xE4\xBA\x90"},
    {"trail 7E is valid", "\x81\x7E", u"\u4E8A", "\xE4\xBA\x8A"},
    {"lead as trail", "\x81\x81", u"\u4E96", "\xE4\xBA\x96"},
    {"lead then comma", "\x81,", u"\uFFFD,", "\xEF\xBF\xBD,"},
    {"lead then 7F", "\x81\x7F", u"\uFFFD\u007F", "\xEF\xBF\xBD\x7F"},
    {"lead then FF", "\x81\xFF", u"\uFFFD\uF8F5", "\xEF\xBF\xBD\xEF\xA3\xB5"},
    {"lead then 80 pair", "\x81\x30\x81\x80", u"\uFFFD" u"0\u4E90", "\xEF\xBF\xBD" "0\xE4\xBA\x90"},
    {"lead at end", "a\xD6", u"a\uFFFD", "a\xEF\xBF\xBD"},
    {"pair then lead at end", "\xD6\xD0\xD6", u"\u4E2D\uFFFD", "\xE4\xB8\xAD\xEF\xBF\xBD"},
    {"nul in the middle", "A\0B"s, u"A", "A"},
    {"nul first", "\0A"s, u"", ""},
    {"lead then nul", "\x81\0\x40"s, u"\uFFFD", "\xEF\xBF\xBD"},
    {"long ascii then pair", "0123456789abcdefghij\xD6\xD0", u"0123456789abcdefghij\u4E2D",
     "0123456789abcdefghij\xE4\xB8\xAD"},
    {"high byte at 15", "0123456789abcde\x80" "0123456789abcdef", u"0123456789abcde\u20AC0123456789abcdef",
     "0123456789abcde\xE2\x82\xAC" "0123456789abcdef"},
};

TEST(TextConversionVectors, Ansi) {
  for (const AnsiCase& c : kAnsiCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ansi_to_utf16(c.ansi), c.utf16) << hex16(ansi_to_utf16(c.ansi));
    EXPECT_EQ(to_utf16(c.ansi, CodePage::ansi), le_terminated(c.utf16));
    EXPECT_EQ(ansi_to_utf8(c.ansi), c.utf8) << hex(ansi_to_utf8(c.ansi));
    EXPECT_EQ(reference_ansi_units(c.ansi), c.utf16) << "the test's reference disagrees";
  }
}

struct Utf16Case {
  const char* name;
  std::u16string utf16;
  std::string ansi;  // from_utf16 / utf16_to_ansi, code page 936
  std::string utf8;  // from_utf16, UTF-8
};

// Lone surrogates become '?' in code page 936 and EF BF BD in UTF-8. A high-low pair is one code
// point: '?' in 936 and four UTF-8 bytes.
const Utf16Case kUtf16Cases[] = {
    {"empty", u"", "", ""},
    {"zero first", u"\0abc"s, "", ""},
    {"stops at zero", u"ab\0cd"s, "ab", "ab"},
    {"chinese", u"\u4E2D\u6587", "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},
    {"euro", u"\u20AC", "\x80", "\xE2\x82\xAC"},
    {"pair", u"\U0001F600", "?", "\xF0\x9F\x98\x80"},
    {"lone high", u"\xD83D", "?", "\xEF\xBF\xBD"},
    {"lone high before ascii", u"\xD83Dx", "?x", "\xEF\xBF\xBDx"},
    {"lone high before zero", u"\xD83D\0\xDE00"s, "?", "\xEF\xBF\xBD"},
    {"lone low", u"\xDE00", "?", "\xEF\xBF\xBD"},
    {"low then high", u"\xDE00\xD83D", "??", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"low then low", u"\xDE00\xDE00", "??", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"high high low", u"\xD83D\xD83D\xDE00", "??", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    {"not in 936", u"\u00A9\u00F1", "??", "\xC2\xA9\xC3\xB1"},
};

TEST(TextConversionVectors, Utf16) {
  for (const Utf16Case& c : kUtf16Cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(utf16_to_ansi(c.utf16), c.ansi);
    EXPECT_EQ(from_utf16(le(c.utf16), CodePage::ansi), c.ansi);
    EXPECT_EQ(from_utf16(le(c.utf16), CodePage::utf8), c.utf8);
  }
}

// to_utf16 gives the units plus one zero unit, or nothing when the input is empty or starts with
// NUL; "ab" gives 61 00 62 00 00 00. from_utf16 stops at the first zero unit and leaves none in
// its result.
TEST(TextConversionUtf16, TerminatorAndEmptyRules) {
  for (CodePage code_page : {CodePage::utf8, CodePage::ansi}) {
    SCOPED_TRACE(static_cast<int>(code_page));
    EXPECT_EQ(to_utf16("", code_page), "");
    EXPECT_EQ(to_utf16("\0"s, code_page), "");
    EXPECT_EQ(to_utf16("\0abc"s, code_page), "");
    EXPECT_EQ(to_utf16("a", code_page), "a\0\0\0"s);
    EXPECT_EQ(to_utf16("a\0b"s, code_page), "a\0\0\0"s);
    EXPECT_EQ(to_utf16("ab", code_page), "a\0b\0\0\0"s);

    EXPECT_EQ(from_utf16("", code_page), "");
    EXPECT_EQ(from_utf16("\0\0"s, code_page), "");
    EXPECT_EQ(from_utf16("\0\0a\0"s, code_page), "");
    EXPECT_EQ(from_utf16("a\0"s, code_page), "a");  // no terminator in the result
    EXPECT_EQ(from_utf16("a\0b\0\0\0c\0"s, code_page), "ab");
    EXPECT_EQ(from_utf16("a\0b"s, code_page), "a");  // a final odd byte is not a unit
    EXPECT_EQ(from_utf16(to_utf16("xyz", code_page), code_page), "xyz");
  }
  EXPECT_EQ(utf16_to_ansi(u""), "");
  EXPECT_EQ(ansi_to_utf16("\xD6\xD0"), u"\u4E2D");  // no terminator in the result
}

TEST(TextConversionUtf16, UnknownCodePageGivesNothing) {
  // 1252 is neither of the two code pages handled, and both directions are expected to give an
  // empty string.
  const auto other = static_cast<CodePage>(1252);
  EXPECT_EQ(to_utf16("abc", other), "");
  EXPECT_EQ(from_utf16("a\0"s, other), "");
}

TEST(TextConversionAppend, AppendsAfterExistingContent) {
  std::string out = "head:";
  // Conversion stops at the NUL, so "zz" is never appended.
  append_utf8_as_ansi("\xE4\xB8\xAD" "a\0zz"s, out);
  EXPECT_EQ(out, "head:\xD6\xD0" "a");
  append_ansi_as_utf8("\xD6\xD0" "b", out);
  EXPECT_EQ(out, "head:\xD6\xD0" "a\xE4\xB8\xAD" "b");
  append_ansi_as_utf8("", out);
  // Empty input, and input starting with NUL, leave out unchanged.
  append_utf8_as_ansi("\0x"s, out);
  EXPECT_EQ(out, "head:\xD6\xD0" "a\xE4\xB8\xAD" "b");
}

TEST(TextConversionAppend, InputMayBePartOfTheOutput) {
  std::string out = "x\xD6\xD0y";
  // The input views the output's own bytes, which appending may reallocate. The result must still
  // hold the conversion of the bytes as they were.
  append_ansi_as_utf8(out, out);
  EXPECT_EQ(out, "x\xD6\xD0yx\xE4\xB8\xADy");
  std::string again = "x\xE4\xB8\xADy";
  again.reserve(4);
  append_utf8_as_ansi(std::string_view(again).substr(1, 3), again);
  EXPECT_EQ(again, "x\xE4\xB8\xADy\xD6\xD0");
}

TEST(TextConversionAppend, AnsiTextIsUtf8ToAnsi) { EXPECT_EQ(ansi_text("\xE4\xB8\xAD\xE6\x96\x87"), "\xD6\xD0\xCE\xC4");
}

// The fused conversions must give what the round trip through UTF-16 gives, on
// any input; random inputs built from the pieces below check that.

// Random input made of pieces that matter: ASCII runs, every high byte, valid
// and truncated UTF-8, code page 936 pairs (valid and not), NULs.
class PieceGenerator {
 public:
  explicit PieceGenerator(std::uint32_t seed) : rng_(seed) {}

  // Concatenates the given number of random pieces; NUL bytes appear only when allow_nul is set.
  std::string text(int pieces, bool allow_nul) {
    std::string out;
    for (int i = 0; i < pieces; ++i) piece(out, allow_nul);
    return out;
  }

  std::u16string units(int count) {
    std::u16string out;
    for (int i = 0; i < count; ++i) {
      // Eight branches mix ASCII, lone high and low surrogates, valid pairs, CJK units and any
      // nonzero unit.
      switch (pick(8)) {
        // One time in eight the ASCII branch writes a zero unit, which ends conversion.
        case 0: out += static_cast<char16_t>(pick(8) == 0 ? 0 : 0x20 + pick(0x5F)); break;
        case 1: out += static_cast<char16_t>(0xD800 + pick(0x400)); break;
        case 2: out += static_cast<char16_t>(0xDC00 + pick(0x400)); break;
        case 3: append_utf16(0x10000 + pick(0x100000), out); break;
        case 4: out += static_cast<char16_t>(0x4E00 + pick(0x5200)); break;
        // Branches 5 to 7 give any unit from 1 to 0xFFFF, so three picks in eight land here.
        default: out += static_cast<char16_t>(1 + pick(0xFFFF)); break;
      }
    }
    return out;
  }

 private:
  // Uniform in [0, n − 1]; n must be at least 1, since n − 1 would wrap for 0.
  unsigned pick(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(rng_); }

  char32_t code_point() {
    switch (pick(6)) {
      case 0: return 0x80 + pick(0x780);                  // two bytes
      case 1: return 0x4E00 + pick(0x5200);               // CJK
      case 2: return 0xE000 + pick(0x1900);               // private use
      case 3: return 0x10000 + pick(0x100000);            // outside the BMP
      case 4: return 0xFF00 + pick(0x100);                // full-width forms
      default: {
        const char32_t cp = 0x800 + pick(0xF800);
        // Covers 0x800 to 0xFFFF without surrogates: values in D800 to DFFF move up by 0x800 into
        // E000 to E7FF, so each result encodes as well-formed UTF-8.
        return cp >= 0xD800 && cp <= 0xDFFF ? cp + 0x800 : cp;
      }
    }
  }

  void piece(std::string& out, bool allow_nul) {
    // There are twenty weighted cases. Five give ASCII runs (six when NUL is off), two give lone
    // high bytes, three whole UTF-8 sequences, two cut ones, three code page 936 pairs, and four
    // single random bytes.
    switch (pick(20)) {
      case 0:
        if (allow_nul) {
          out += '\0';
          break;
        }
        [[fallthrough]];
      case 1: case 2: case 3: case 4: case 5: {
        // Runs are 1 to 40 bytes one time in four and 1 to 6 otherwise, all printable ASCII 0x20
        // to 0x7E.
        const unsigned n = 1 + pick(pick(4) == 0 ? 40 : 6);
        for (unsigned k = 0; k < n; ++k) out += static_cast<char>(0x20 + pick(0x5F));
        break;
      }
      case 6: case 7: out += static_cast<char>(0x80 + pick(0x80)); break;
      case 8: case 9: case 10: out += utf8_of(code_point()); break;
      case 11: case 12: {
        const std::string full = utf8_of(code_point());
        // code_point is at least 0x80, so full has 2 to 4 bytes, and keeping 1 to size − 1 of them
        // always cuts it short.
        out += full.substr(0, 1 + pick(static_cast<unsigned>(full.size()) - 1));
        break;
      }
      case 13: case 14: case 15:
        // A lead 0x81 to 0xFE with a byte 0x40 to 0xFF, so a follower of 0x7F or 0xFF makes the
        // pair invalid.
        out += static_cast<char>(0x81 + pick(0x7E));
        out += static_cast<char>(0x40 + pick(0xC0));
        break;
      // Any byte but NUL, 0x01 to 0xFF.
      default: out += static_cast<char>(1 + pick(0xFF)); break;
    }
  }

  std::mt19937 rng_;
};

// Every equivalence the module promises, for one input.
void check_equivalences(const std::string& x) {
  // Short inputs are traced as hex and long ones only by size, keeping failure messages readable.
  SCOPED_TRACE(x.size() > 200 ? "size " + std::to_string(x.size()) : hex(x));
  const std::string utf16_from_utf8 = to_utf16(x, CodePage::utf8);
  const std::string utf16_from_ansi = to_utf16(x, CodePage::ansi);

  // The fused conversions must equal the round trip through to_utf16 and from_utf16.
  ASSERT_EQ(utf8_to_ansi(x), from_utf16(utf16_from_utf8, CodePage::ansi));
  ASSERT_EQ(ansi_to_utf8(x), from_utf16(utf16_from_ansi, CodePage::utf8));

  // And each against the definitions.
  ASSERT_EQ(utf16_from_utf8, le_terminated(reference_utf8_units(x)));
  ASSERT_EQ(utf8_to_ansi(x), reference_ansi_of(reference_utf8_code_points(x)));
  const std::u16string ansi_units = reference_ansi_units(x);
  ASSERT_EQ(utf16_from_ansi, le_terminated(ansi_units));
  ASSERT_EQ(ansi_to_utf16(x), ansi_units);

  std::string appended = "pre";
  append_utf8_as_ansi(x, appended);
  // Appending to a nonempty string must equal the prefix plus the plain conversion.
  ASSERT_EQ(appended, "pre" + utf8_to_ansi(x));
  appended = "pre";
  append_ansi_as_utf8(x, appended);
  ASSERT_EQ(appended, "pre" + ansi_to_utf8(x));
}

TEST(TextConversionDifferential, RandomShortInputs) {
  PieceGenerator gen(20240605);
  for (int i = 0; i < 20000; ++i) {
    // Lengths cycle from 0 to 39 pieces, and every third input may contain NUL.
    ASSERT_NO_FATAL_FAILURE(check_equivalences(gen.text(static_cast<int>(i % 40), i % 3 == 0)));
  }
}

TEST(TextConversionDifferential, RandomLongInputs) {
  // Longer than the 64 KiB slices of the code page 936 -> UTF-8 path.
  PieceGenerator gen(7);
  for (int i = 0; i < 6; ++i) ASSERT_NO_FATAL_FAILURE(check_equivalences(gen.text(40000, false)));
}

TEST(TextConversionDifferential, HandPickedInputs) {
  std::vector<std::string> inputs;
  const std::string ascii = "0123456789abcdefghijklmnopqrstuvwxyz";
  // Every high byte alone, before ASCII, after ASCII, and as a pair with every
  // other high byte, at each offset around the 16-byte blocks.
  for (int b = 0x80; b <= 0xFF; ++b) {
    const char c = static_cast<char>(b);
    // Offsets sit on both sides of the 8- and 16-byte block edges, so the high byte lands at each
    // position relative to a block.
    for (std::size_t offset : {0u, 1u, 7u, 8u, 14u, 15u, 16u, 17u, 31u}) {
      inputs.push_back(ascii.substr(0, offset) + c);
      inputs.push_back(ascii.substr(0, offset) + c + ascii);
      inputs.push_back(ascii.substr(0, offset) + c + "\0"s + ascii);
    }
    // Every two-byte high combination, covering each code page 936 lead with each high follower
    // and each UTF-8 lead with each high follower.
    for (int t = 0x80; t <= 0xFF; ++t) inputs.push_back(std::string{c, static_cast<char>(t)} + "x");
  }
  // Every truncation of some sequences, at the end and before ASCII and NUL.
  for (const std::string& full : {"\xE4\xB8\xAD"s, "\xF0\x9F\x98\x80"s, "\xC3\xA9"s, "\xD6\xD0"s, "\xEF\xBF\xBD"s}) {
    // n runs from 0 to the full length, so the empty and complete forms are included.
    for (std::size_t n = 0; n <= full.size(); ++n) {
      inputs.push_back(full.substr(0, n));
      inputs.push_back(full.substr(0, n) + "A");
      inputs.push_back(full.substr(0, n) + "\0A"s);
      inputs.push_back(ascii.substr(0, 15) + full.substr(0, n) + ascii);
    }
  }
  // A code page 936 pair and a UTF-8 sequence across the 64 KiB slice boundary.
  for (std::size_t before = 65530; before <= 65540; ++before) {
    inputs.push_back(std::string(before, 'a') + "\xD6\xD0" + ascii);
    inputs.push_back(std::string(before, 'a') + "\xE4\xB8\xAD" + ascii);
    inputs.push_back(std::string(before, 'a') + "\x81");
  }
  inputs.push_back(std::string(200000, '\x80'));  // three UTF-8 bytes per byte
  inputs.push_back(std::string(200000, '\xD6'));  // pairs D6 D6
  for (const std::string& x : inputs) ASSERT_NO_FATAL_FAILURE(check_equivalences(x));
}

TEST(TextConversionDifferential, RandomUtf16) {
  PieceGenerator gen(99);
  for (int i = 0; i < 5000; ++i) {
    const std::u16string u = gen.units(i % 30);
    SCOPED_TRACE(hex16(u));
    ASSERT_EQ(utf16_to_ansi(u), from_utf16(le(u), CodePage::ansi));
    // UTF-16 -> UTF-8 -> UTF-16 keeps everything before the first zero unit,
    // with lone surrogates replaced.
    std::u16string expected;
    // Builds the expected result: stop at the first zero unit, keep a high surrogate followed by a
    // low one as a pair, and replace any other surrogate with U+FFFD.
    for (std::size_t k = 0; k < u.size() && u[k] != 0; ++k) {
      const bool high = u[k] >= 0xD800 && u[k] <= 0xDBFF;
      const bool low = u[k] >= 0xDC00 && u[k] <= 0xDFFF;
      if (high && k + 1 < u.size() && u[k + 1] >= 0xDC00 && u[k + 1] <= 0xDFFF) {
        expected += u[k];
        expected += u[++k];
      } else {
        expected += (high || low) ? u'\uFFFD' : u[k];
      }
    }
    // to_utf16 adds one zero unit unless its result is empty, so the expected units get one too.
    ASSERT_EQ(units_of_le(to_utf16(from_utf16(le(u), CodePage::utf8), CodePage::utf8)),
              expected.empty() ? u"" : expected + u'\0');
  }
}

// Converts in every direction from several threads released at once; true when
// every result was right. The expected values are literals so that nothing
// touches the module before the threads do.
bool convert_from_many_threads_at_once() {
  constexpr int kThreads = 8;
  // The latch holds each thread until all eight have arrived, so the conversions begin together.
  std::latch start(kThreads);
  std::atomic<bool> ok{true};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int i = 0; i < 200; ++i) {
        bool good = true;
        // The parity of i + t alternates directions, so some threads convert into code page 936
        // while others convert out of it.
        if ((i + t) % 2 == 0) {
          good = good && utf8_to_ansi("\xE4\xB8\xAD\xE6\x96\x87" "ABC\xE2\x82\xAC\xF0\x9F\x98\x80") ==
                             "\xD6\xD0\xCE\xC4" "ABC\x80?";
          good = good && utf16_to_ansi(u"\u5317\u4EAC\u00A9") == "\xB1\xB1\xBE\xA9?";
        } else {
          good = good && from_utf16(le(u"\u3000\uFF10"), CodePage::ansi) == "\xA1\xA1\xA3\xB0";
          good = good && ansi_to_utf8("\xD6\xD0\x81,") == "\xE4\xB8\xAD\xEF\xBF\xBD,";
        }
        // The atomic flag gathers failures from all threads without a data race.
        if (!good) ok = false;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  return ok;
}

TEST(TextConversionThreadsDeathTest, FirstUseFromManyThreadsAtOnce) {
  // The "threadsafe" style runs this test alone in a freshly started process,
  // so the threads below make the module's first use.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child's exit code carries the result: 0 only when every thread got every expected value.
  EXPECT_EXIT(std::exit(convert_from_many_threads_at_once() ? 0 : 1), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

TEST(TextConversionThreads, ManyThreadsAllDirections) {
  PieceGenerator gen(1234);
  std::vector<std::string> inputs;
  for (int i = 0; i < 200; ++i) inputs.push_back(gen.text(30, false));
  std::vector<std::string> to_ansi, to_utf8;
  // Expected outputs are computed on one thread before any thread starts, so the threads compare
  // against results not produced concurrently.
  for (const auto& x : inputs) {
    to_ansi.push_back(utf8_to_ansi(x));
    to_utf8.push_back(ansi_to_utf8(x));
  }
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // Eight threads each make 20 rounds over all 200 inputs in three directions, counting
    // mismatches in an atomic.
    threads.emplace_back([&] {
      for (int round = 0; round < 20; ++round)
        for (std::size_t i = 0; i < inputs.size(); ++i) {
          if (utf8_to_ansi(inputs[i]) != to_ansi[i]) ++mismatches;
          if (ansi_to_utf8(inputs[i]) != to_utf8[i]) ++mismatches;
          if (from_utf16(to_utf16(inputs[i], CodePage::utf8), CodePage::ansi) != to_ansi[i]) ++mismatches;
        }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace tarnlow
