/*
 * Tests the conversions between code page 936 (with GB18030 four-byte sequences) and UTF-8:
 * ansi_to_utf8, utf8_repaired, utf8_in_ansi, next_code_point, ansi_length and the append forms.
 * The test's table file is checked for size and one-to-one mapping. Fixed vectors must match their
 * literal expectations, and the glibc-based reference must match them too. Every lead/trail pair
 * and every four-byte sequence is swept. PieceGenerator builds random and hand-picked inputs that
 * check_conversions compares with the references. Thread tests come last, one in a fresh
 * death-test process so that the threads make the module's first use.
 */
#include "base/text_conversion.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <latch>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/text_width.h"
#include "fuzz/well_formed_utf8.h"
#include "shared/conversion_reference.h"

namespace tarnlow {
namespace {

using namespace std::string_literals;  // "..."s keeps embedded NULs
using namespace tarnlow::reference;

// Uppercase hex bytes joined by spaces for traces. An empty input prints as "(empty)" so it shows
// in a message.
std::string hex(std::string_view s) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (!out.empty()) out += ' ';
    // The high nibble, then the low one: byte D6 prints as "D6".
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out.empty() ? "(empty)" : out;
}

// GB18030's four-byte sequences count through one range, the last byte fastest:
// 81 30 81 30 is the first, 81 30 81 31 the next, 81 30 82 30 the eleventh.
constexpr std::uint32_t kFourByteSequences = 126 * 10 * 126 * 10;
// 81 30 81 30 to 84 31 A4 39: the BMP characters that one and two bytes lack.
constexpr std::uint32_t kBmpFourByteSequences = 39420;

// The inverse of the count in the comment above: the first byte steps every 12600 = 10·126·10, the
// second every 1260, the third every 10. Index 10 gives 81, 30 + 0, 81 + 1, 30 + 0, that is 81 30
// 82 30. Indices below kFourByteSequences keep the first byte at most FE.
std::string four_byte_sequence(std::uint32_t index) {
  return {static_cast<char>(0x81 + index / 12600), static_cast<char>(0x30 + index / 1260 % 10),
          static_cast<char>(0x81 + index / 10 % 126), static_cast<char>(0x30 + index % 10)};
}

std::u32string code_points_by_next_code_point(std::string_view text) {
  std::u32string out;
  // next_code_point moves p past what it read, so the loop ends when p reaches end. It reads
  // through any NUL, so callers trim the text first.
  for (const char *p = text.data(), *const end = p + text.size(); p < end;) out += next_code_point(p, end);
  return out;
}

TEST(TextConversionTable, DataFileHasEveryPosition) {
  // The table loaded from TARNLOW_CP936_DATA. A wrong entry count most likely means the file was
  // not read, hence the hint in the message.
  const Cp936Data& data = cp936_data();
  ASSERT_EQ(data.entries.size(), 24070u) << "cannot read " << TARNLOW_CP936_DATA << "?";
  EXPECT_EQ(std::count_if(data.pairs.begin(), data.pairs.end(), [](const auto& unit) { return unit.has_value(); }),
            23940);
  // encode has one key per entry, so no two byte forms map to the same unit.
  EXPECT_EQ(data.encode.size(), 24070u) << "the table must be one-to-one";
}

TEST(TextConversionTable, EveryEntryDecodes) {
  for (const auto& [bytes, unit] : cp936_data().entries) {
    SCOPED_TRACE(hex(bytes));
    // This entry is the single NUL byte. Every conversion stops there, so it decodes to an empty
    // string rather than to its unit.
    if (bytes == "\0"s) {  // NUL ends every conversion
      EXPECT_EQ(ansi_to_utf8(bytes), "");
      continue;
    }
    EXPECT_EQ(ansi_to_utf8(bytes), utf8_of(unit));
  }
}

TEST(TextConversionTable, EveryEntryComesBackFromUtf8) {
  for (const auto& [bytes, unit] : cp936_data().entries) {
    if (unit == 0) continue;  // NUL ends a text rather than being a character of it
    SCOPED_TRACE(hex(bytes));
    // Both directions are checked: encoding the unit gives the bytes, and so does encoding what
    // the bytes decode to.
    EXPECT_EQ(utf8_in_ansi(utf8_of(unit)), bytes);
    EXPECT_EQ(utf8_in_ansi(ansi_to_utf8(bytes)), bytes);
  }
}

TEST(TextConversionTable, EveryOtherCodePointHasNoForm) {
  const Cp936Data& data = cp936_data();
  int absent = 0;
  for (char32_t cp = 1; cp <= 0xFFFF; ++cp) {
    // Only code points with no entry are checked. 0 is left out of the range, since NUL ends a
    // text.
    if (data.encode.count(static_cast<char16_t>(cp))) continue;
    SCOPED_TRACE(static_cast<unsigned>(cp));
    ++absent;
    // A surrogate's UTF-8 form is ill-formed, which gives nothing as well.
    EXPECT_EQ(utf8_in_ansi(utf8_of(cp)), std::nullopt);
    // One character without a form makes the whole text give nothing, even between characters that
    // have one.
    EXPECT_EQ(utf8_in_ansi("a" + utf8_of(cp) + "\xE4\xB8\xAD"), std::nullopt);
  }
  // The 24070 entries include the one for NUL, which lies outside 1..FFFF, so 24069 code points
  // there are held.
  EXPECT_EQ(absent, 0xFFFF - 24069);
  // Code page 936 holds no character outside the BMP, not even those its
  // four-byte sequences decode to.
  for (char32_t cp : {U'\U00010000', U'\U0001F600', U'\U00020000', U'\U0010FFFF'}) {
    SCOPED_TRACE(static_cast<unsigned>(cp));
    EXPECT_EQ(utf8_in_ansi(utf8_of(cp)), std::nullopt);
  }
}

TEST(TextConversionTable, EveryLeadByteWithEveryFollowingByte) {
  // Every lead byte 81..FE followed by every byte 00..FF.
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int next = 0; next <= 0xFF; ++next) {
      const std::string bytes{static_cast<char>(lead), static_cast<char>(next)};
      SCOPED_TRACE(hex(bytes));
      const std::u32string expected = reference_ansi_code_points(bytes);
      // A trail byte makes one character with the lead. A NUL leaves only the lead's U+FFFD, since
      // it ends the text. Any other byte gives U+FFFD and then that byte's own character, so two
      // code points.
      ASSERT_EQ(expected.size(), is_trail(static_cast<unsigned char>(next)) ? 1u : next == 0 ? 1u : 2u);
      ASSERT_EQ(ansi_to_utf8(bytes), utf8_of(expected));
    }
}

// One fixed vector: ANSI bytes and the code points they must decode to.
struct AnsiCase {
  const char* name;
  std::string ansi;
  std::u32string code_points;  // of what ansi_to_utf8 gives
};

// The last two cases place a high byte on either side of a 16-byte block edge.
const AnsiCase kAnsiCases[] = {
    {"ascii", "abc,123", U"abc,123"},
    {"empty", "", U""},
    {"80 is euro", "\x80", U"\u20AC"},
    {"FF is private use F8F5", "\xFF", U"\uF8F5"},
    {"zhong", "\xD6\xD0", U"\u4E2D"},
    {"beijing", "\xB1\xB1\xBE\xA9", U"\u5317\u4EAC"},
    {"fullwidth zero", "\xA3\xB0", U"\uFF10"},
    {"ideographic space", "\xA1\xA1", U"\u3000"},
    {"user-defined cell AAA1", "\xAA\xA1", U"\uE000"},
    {"private use where GB18030 has a character", "\xA6\xD9", U"\uE78D"},
    {"trail 80 is valid", "\x81\x80", U"\u4E90"},
    {"trail 7E is valid", "\x81\x7E", U"\u4E8A"},
    {"lead as trail", "\x81\x81", U"\u4E96"},
    {"lead then comma", "\x81,", U"\uFFFD,"},
    {"lead then 7F", "\x81\x7F", U"\uFFFD\u007F"},
    {"lead then FF", "\x81\xFF", U"\uFFFD\uF8F5"},
    {"lead then digit and pair", "\x81\x30\x81\x80", U"\uFFFD0\u4E90"},
    {"lead at end", "a\xD6", U"a\uFFFD"},
    {"pair then lead at end", "\xD6\xD0\xD6", U"\u4E2D\uFFFD"},
    {"nul in the middle", "A\0B"s, U"A"},
    {"nul first", "\0A"s, U""},
    {"lead then nul", "\x81\0\x40"s, U"\uFFFD"},
    {"long ascii then pair", "0123456789abcdefghij\xD6\xD0", U"0123456789abcdefghij\u4E2D"},
    {"high byte at 15", "0123456789abcde\x80-123456789abcdef", U"0123456789abcde\u20AC-123456789abcdef"},
};

TEST(TextConversionVectors, Ansi) {
  for (const AnsiCase& c : kAnsiCases) {
    SCOPED_TRACE(c.name);
    // On failure the module's output is printed in hex to compare with the expected code points.
    EXPECT_EQ(ansi_to_utf8(c.ansi), utf8_of(c.code_points)) << hex(ansi_to_utf8(c.ansi));
    // A mismatch here means the literal and the glibc reference differ, so the vector itself is in
    // doubt.
    EXPECT_EQ(reference_ansi_code_points(c.ansi), c.code_points) << "the test's reference disagrees";
  }
}

// The expected characters are literals; the test's reference, which asks glibc,
// must give them too, so that a literal copied from the module's own answer
// would show.
const AnsiCase kFourByteCases[] = {
    {"first of the BMP part", "\x81\x30\x81\x30", U"\u0080"},
    {"second", "\x81\x30\x81\x31", U"\u0081"},
    {"a-tilde", "\x81\x30\x8A\x30", U"\u00E3"},
    {"sharp s", "\x81\x30\x89\x38", U"\u00DF"},
    {"CJK Extension A, first", "\x81\x39\xEE\x39", U"\u3400"},
    {"CJK Extension A, second: last byte wraps", "\x81\x39\xEF\x30", U"\u3401"},
    {"CJK Extension A", "\x82\x31\xD4\x38", U"\u3CE1"},
    {"old code of U+1E3F, private use since 2005", "\x81\x35\xF4\x37", U"\uE7C7"},
    {"glibc leaves empty, first", "\x82\x35\x90\x37", U"\u9FB4"},
    {"glibc leaves empty, vertical comma", "\x84\x31\x82\x36", U"\uFE10"},
    {"U+FFFD itself", "\x84\x31\xA4\x37", U"\uFFFD"},
    {"last of the BMP part", "\x84\x31\xA4\x39", U"\uFFFF"},
    {"first after the BMP part names nothing", "\x84\x31\xA5\x30", U"\uFFFD"},
    {"last before the supplementary part", "\x8F\x39\xFE\x39", U"\uFFFD"},
    {"first supplementary", "\x90\x30\x81\x30", U"\U00010000"},
    {"emoji", "\x94\x39\xDA\x33", U"\U0001F4A9"},
    {"CJK Extension B", "\x95\x32\x82\x36", U"\U00020000"},
    {"last code point", "\xE3\x32\x9A\x35", U"\U0010FFFF"},
    {"past the last code point", "\xE3\x32\x9A\x36", U"\uFFFD"},
    {"last four-byte sequence", "\xFE\x39\xFE\x39", U"\uFFFD"},
    {"between text", "a\xD6\xD0\x95\x32\x82\x36z\x81\x30\x81\x30", U"a\u4E2D\U00020000z\u0080"},
    {"two in a row", "\x95\x32\x82\x36\x95\x32\x82\x37", U"\U00020000\U00020001"},
    {"cut after two", "\x81\x30", U"\uFFFD0"},
    {"cut after three", "\x81\x30\x81", U"\uFFFD0\uFFFD"},
    {"cut after three before a comma", "\x81\x30\x81,", U"\uFFFD0\uFFFD,"},
    {"third byte a trail, not a lead", "\x81\x30\x40\x30", U"\uFFFD0@0"},
    {"third byte 7F", "\x81\x30\x7F\x30", U"\uFFFD0\u007F0"},
    {"third byte FF", "\x81\x30\xFF\x30", U"\uFFFD0\uF8F50"},
    {"second byte no digit", "\x81\x3A\x81\x30", U"\uFFFD:\uFFFD0"},
    {"80 is no lead", "\x80\x30\x81\x30", U"\u20AC0\uFFFD0"},
    {"FF is no lead", "\xFF\x30\x81\x30", U"\uF8F50\uFFFD0"},
    {"nul in place of the fourth byte", "\x81\x30\x81\0"s, U"\uFFFD0\uFFFD"},
    {"at the end of a 16-byte block", "0123456789ab\x95\x32\x82\x36wxyz", U"0123456789ab\U00020000wxyz"},
    {"across a 16-byte block", "0123456789abcde\x95\x32\x82\x36z", U"0123456789abcde\U00020000z"},
};

TEST(Gb18030FourByte, Vectors) {
  for (const AnsiCase& c : kFourByteCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ansi_to_utf8(c.ansi), utf8_of(c.code_points)) << hex(ansi_to_utf8(c.ansi));
    EXPECT_EQ(reference_ansi_code_points(c.ansi), c.code_points) << "the test's reference disagrees";
  }
}

// All 126·10·126·10 = 1587600 sequences. Every mismatch is counted, but only the first 20 are
// written into the message, so it stays short.
TEST(Gb18030FourByte, EverySequenceAsGlibcReadsIt) {
  std::size_t mismatches = 0;
  std::string first_mismatches;
  for (std::uint32_t index = 0; index < kFourByteSequences; ++index) {
    const std::string sequence = four_byte_sequence(index);
    const std::string expected = utf8_of(reference_four_byte(sequence));
    const std::string actual = ansi_to_utf8(sequence);
    if (actual == expected) continue;
    if (++mismatches <= 20) first_mismatches += hex(sequence) + ": " + hex(actual) + " for " + hex(expected) + "\n";
  }
  EXPECT_EQ(mismatches, 0u) << first_mismatches;
}

// One fixed vector: possibly ill-formed UTF-8 and the code points its repair must have.
struct Utf8Case {
  const char* name;
  std::string utf8;
  std::u32string code_points;  // of what utf8_repaired gives
};

// Ill-formed input becomes U+FFFD per maximal subpart, so an overlong or surrogate form gives one
// U+FFFD per byte, while a cut valid prefix gives one in all.
const Utf8Case kUtf8Cases[] = {
    {"ascii", "abc,123", U"abc,123"},
    {"empty", "", U""},
    {"euro", "\xE2\x82\xAC", U"\u20AC"},
    {"zhongwen with ascii", "a\xE4\xB8\xAD\xE6\x96\x87z", U"a\u4E2D\u6587z"},
    {"e acute", "\xC3\xA9", U"\u00E9"},
    {"U+FFFD itself", "\xEF\xBF\xBD", U"\uFFFD"},
    {"emoji between ascii", "a\xF0\x9F\x98\x80z", U"a\U0001F600z"},
    {"last code point", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
    {"first three-byte code point", "\xE0\xA0\x80", U"\u0800"},
    {"last before the surrogates", "\xED\x9F\xBF", U"\uD7FF"},
    {"first after the surrogates", "\xEE\x80\x80", U"\uE000"},
    {"3-byte cut before ascii", "\xE4\xB8Z", U"\uFFFDZ"},
    {"3-byte cut at end", "\xE4\xB8", U"\uFFFD"},
    {"lead alone at end", "\xE4", U"\uFFFD"},
    {"2-byte lead before ascii", "\xC3Z", U"\uFFFDZ"},
    {"overlong C0 AF", "\xC0\xAF", U"\uFFFD\uFFFD"},
    {"overlong C1 BF", "\xC1\xBF", U"\uFFFD\uFFFD"},
    {"overlong E0 80 80", "\xE0\x80\x80", U"\uFFFD\uFFFD\uFFFD"},
    {"overlong E0 9F BF", "\xE0\x9F\xBF", U"\uFFFD\uFFFD\uFFFD"},
    {"overlong F0 8F BF BF", "\xF0\x8F\xBF\xBF", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"surrogate ED A0 80", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
    {"surrogate ED BF BF", "\xED\xBF\xBF", U"\uFFFD\uFFFD\uFFFD"},
    {"surrogate pair in UTF-8", "\xED\xA0\xBD\xED\xB8\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"above 10FFFF F4 90 80 80", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"F5 80 80 80", "\xF5\x80\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"FE and FF", "\xFE\xFF", U"\uFFFD\uFFFD"},
    {"lone continuation", "\x80", U"\uFFFD"},
    {"lone continuation between ascii", "a\xBFz", U"a\uFFFDz"},
    {"4-byte cut after 3", "\xF0\x9F\x98Z", U"\uFFFDZ"},
    {"4-byte cut after 2", "\xF0\x9FZ", U"\uFFFDZ"},
    {"4-byte cut after 1", "\xF0Z", U"\uFFFDZ"},
    {"4-byte cut at end after 3", "\xF0\x9F\x98", U"\uFFFD"},
    {"4-byte cut at end after 2", "\xF4\x8F", U"\uFFFD"},
    {"cut sequence then lead", "\xE4\xB8\xE4\xB8\xAD", U"\uFFFD\u4E2D"},
    {"cut 4-byte then 4-byte", "\xF0\x9F\x98\xF0\x9F\x98\x80", U"\uFFFD\U0001F600"},
    // The examples of Unicode's "U+FFFD substitution of maximal subparts".
    {"unicode example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
     U"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
    {"non-shortest forms", "\xC0\xAF\xE0\x80\xBF\xF0\x81\x82\x41",
     U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDA"},
    {"ill-formed surrogates", "\xED\xA0\x80\xED\xBF\xBF\xED\xAF\x41",
     U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDA"},
    {"other ill-formed sequences", "\xF4\x91\x92\x93\xFF\x41\x80\xBF\x42",
     U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDA\uFFFD\uFFFDB"},
    {"truncated sequences", "\xE1\x80\xE2\xF0\x91\x92\xF1\xBF\x41", U"\uFFFD\uFFFD\uFFFD\uFFFDA"},
    {"nul in the middle", "ab\0cd"s, U"ab"},
    {"nul first", "\0abc"s, U""},
    {"nul inside a sequence", "\xE4\0\xB8\xAD"s, U"\uFFFD"},
    {"nul after chinese", "\xE4\xB8\xAD\0\xE4\xB8\xAD"s, U"\u4E2D"},
    {"long ascii then chinese", "0123456789abcdefghij\xE4\xB8\xAD", U"0123456789abcdefghij\u4E2D"},
    {"invalid byte at 16", "0123456789abcdef\xFF-123456789abcdef", U"0123456789abcdef\uFFFD-123456789abcdef"},
    {"cut at the end after a 16-byte block", "0123456789abcdef\xF0\x9F", U"0123456789abcdef\uFFFD"},
};

TEST(TextConversionVectors, Utf8Repaired) {
  for (const Utf8Case& c : kUtf8Cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(utf8_repaired(c.utf8), utf8_of(c.code_points)) << hex(utf8_repaired(c.utf8));
    EXPECT_EQ(reference_utf8_code_points(c.utf8), c.code_points) << "the test's reference disagrees";
    // next_code_point reads the same characters; it does not stop at NUL itself.
    EXPECT_EQ(code_points_by_next_code_point(before_nul(c.utf8)), c.code_points);
    // A repair that changes the text shows it was ill-formed, and then it must have no code page
    // 936 form. Texts with a NUL are skipped, since trimming at the NUL changes them without their
    // being ill-formed.
    if (utf8_repaired(c.utf8) != c.utf8 && c.utf8.find('\0') == std::string::npos) {
      EXPECT_EQ(utf8_in_ansi(c.utf8), std::nullopt) << "ill-formed input has no code page 936 form";
    }
  }
}

// Expected code page 936 bytes of a UTF-8 text, or nullopt when any character lacks a form or the
// text is ill-formed.
struct InAnsiCase {
  const char* name;
  std::string utf8;
  std::optional<std::string> ansi;
};

const InAnsiCase kInAnsiCases[] = {
    {"ascii", "abc,123", "abc,123"},
    {"empty", "", ""},
    {"euro is single byte 80", "\xE2\x82\xAC", "\x80"},
    {"zhong", "\xE4\xB8\xAD", "\xD6\xD0"},
    {"zhongwen with ascii", "a\xE4\xB8\xAD\xE6\x96\x87z", "a\xD6\xD0\xCE\xC4z"},
    {"fullwidth zero", "\xEF\xBC\x90", "\xA3\xB0"},
    {"ideographic space", "\xE3\x80\x80", "\xA1\xA1"},
    {"e acute is in 936", "\xC3\xA9", "\xA8\xA6"},
    {"private use F8F5 is byte FF", "\xEF\xA3\xB5", "\xFF"},
    {"private use E000 is AAA1", "\xEE\x80\x80", "\xAA\xA1"},
    {"question mark is a character", "?", "?"},
    {"copyright not in 936", "a\xC2\xA9", std::nullopt},
    {"n tilde not in 936", "\xC3\xB1", std::nullopt},
    {"trade mark not in 936", "\xE2\x84\xA2", std::nullopt},
    {"hangul not in 936", "\xED\x95\x9C", std::nullopt},
    {"CJK Extension A has only a four-byte form", "\xE3\x90\x80", std::nullopt},
    {"replacement char not in 936", "\xEF\xBF\xBD", std::nullopt},
    {"emoji", "a\xF0\x9F\x98\x80z", std::nullopt},
    {"last code point", "\xF4\x8F\xBF\xBF", std::nullopt},
    {"cut sequence", "\xE4\xB8\xAD\xE4\xB8", std::nullopt},
    {"lone continuation", "a\x80", std::nullopt},
    {"surrogate", "\xED\xA0\x80", std::nullopt},
    {"overlong slash", "\xC0\xAF", std::nullopt},
    {"code page 936 bytes are not UTF-8", "\xD6\xD0", std::nullopt},
};

TEST(TextConversionVectors, Utf8InAnsi) {
  for (const InAnsiCase& c : kInAnsiCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(utf8_in_ansi(c.utf8), c.ansi);
    EXPECT_EQ(reference_ansi_of(reference_utf8_code_points(c.utf8)), c.ansi) << "the test's reference disagrees";
    // A text with a form must decode back from its bytes to exactly the same UTF-8.
    if (c.ansi) {
      EXPECT_EQ(ansi_to_utf8(*c.ansi), c.utf8);
    }
  }
}

TEST(TextConversionVectors, NextCodePoint) {
  // code_point is what one call returns, and length is how far it moves p.
  struct Case {
    const char* name;
    std::string utf8;
    char32_t code_point;
    std::size_t length;
  };
  // An ill-formed lead moves p by one byte. A cut but valid prefix moves over the whole prefix:
  // three bytes when cut by the end, two when cut by the ASCII Z.
  const Case cases[] = {
      {"ascii", "Ab", U'A', 1},
      {"nul is a character here", "\0b"s, U'\0', 1},
      {"two bytes", "\xC3\xA9z", U'\u00E9', 2},
      {"three bytes", "\xE4\xB8\xAD", U'\u4E2D', 3},
      {"four bytes", "\xF0\x9F\x98\x80z", U'\U0001F600', 4},
      {"U+FFFD itself", "\xEF\xBF\xBD", U'\uFFFD', 3},
      {"cut by the end", "\xF0\x9F\x98", U'\uFFFD', 3},
      {"cut by ascii", "\xE4\xB8Z", U'\uFFFD', 2},
      {"overlong lead", "\xC0\xAF", U'\uFFFD', 1},
      {"surrogate", "\xED\xA0\x80", U'\uFFFD', 1},
      {"above 10FFFF", "\xF4\x90\x80\x80", U'\uFFFD', 1},
      {"continuation", "\x80\x80", U'\uFFFD', 1},
      {"FF", "\xFF", U'\uFFFD', 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const char* p = c.utf8.data();
    EXPECT_EQ(next_code_point(p, c.utf8.data() + c.utf8.size()), c.code_point);
    EXPECT_EQ(static_cast<std::size_t>(p - c.utf8.data()), c.length);
  }
  // The end it is given is where the text ends, whatever lies after it.
  const std::string zhong = "\xE4\xB8\xAD";
  const char* p = zhong.data();
  // An end of data()+2 cuts the character after two bytes. p stops at that end, and the third byte
  // is never read.
  EXPECT_EQ(next_code_point(p, zhong.data() + 2), U'\uFFFD');
  EXPECT_EQ(p, zhong.data() + 2);
}

TEST(TextWidth, AnsiLength) {
  // The expected width each UTF-8 text takes, counted in code page 936 bytes.
  struct Case {
    const char* name;
    std::string utf8;
    std::size_t length;
  };
  // A held character counts its code page 936 bytes. One with no form counts 2 if wide and 1 if
  // narrow, as the cases show. "mixed" is a(1) + 中(2) + €(1) + 😀(2) = 6.
  const Case cases[] = {
      {"empty", "", 0},
      {"ascii", "abc", 3},
      {"GBK Chinese", "\xE4\xB8\xAD\xE6\x96\x87", 4},                 // 中文
      {"euro is one byte 80", "\xE2\x82\xAC", 1},                     // €
      {"private use F8F5 is one byte FF", "\xEF\xA3\xB5", 1},         // U+F8F5
      {"Korean Hangul: wide", "\xED\x95\x9C\xEA\xB5\xAD", 4},         // 한국
      {"accented Latin code page 936 lacks", "\xC3\xB1\xC3\xA7", 2},  // ñç
      {"accented Latin code page 936 holds", "\xC3\xA9", 2},          // é, A8A6
      {"middle dot: held as two bytes", "\xC2\xB7", 2},               // ·, A1A4
      {"fullwidth A", "\xEF\xBC\xA1", 2},                             // Ａ, A3C1
      {"fullwidth won sign code page 936 lacks", "\xEF\xBF\xA6", 2},  // ￦
      {"halfwidth katakana: narrow", "\xEF\xBD\xB1", 1},              // ｱ
      {"CJK Extension A: wide", "\xE3\x90\x80", 2},                   // U+3400
      {"emoji", "\xF0\x9F\x98\x80", 2},                               // U+1F600
      {"CJK Extension B", "\xF0\xA0\x80\x80", 2},                     // U+20000
      {"U+FFFD", "\xEF\xBF\xBD", 1},
      {"an ill-formed byte counts as its U+FFFD", "\xFF", 1},
      {"mixed", "a\xE4\xB8\xAD\xE2\x82\xAC\xF0\x9F\x98\x80", 6},  // a中€😀
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ansi_length(c.utf8), c.length);
  }
}

TEST(TextConversionAppend, AppendsAfterExistingContent) {
  // The existing "head:" must survive each append.
  std::string out = "head:";
  // Conversion stops at the NUL, so "zz" is never appended.
  append_ansi_as_utf8("\xD6\xD0-\0zz"s, out);
  EXPECT_EQ(out, "head:\xE4\xB8\xAD-");
  append_utf8_repaired("\xE4\xB8\xAD:\xFF\0x"s, out);
  EXPECT_EQ(out, "head:\xE4\xB8\xAD-\xE4\xB8\xAD:\xEF\xBF\xBD");
  append_ansi_as_utf8("", out);
  // Empty input, or input that starts with NUL, appends nothing at all.
  append_ansi_as_utf8("\0x"s, out);
  append_utf8_repaired("\0x"s, out);
  EXPECT_EQ(out, "head:\xE4\xB8\xAD-\xE4\xB8\xAD:\xEF\xBF\xBD");
}

TEST(TextConversionAppend, InputMayBePartOfTheOutput) {
  std::string out = "x\xD6\xD0y";
  // The input is the whole output: only the four bytes there before the call are converted, and
  // then appended.
  append_ansi_as_utf8(out, out);
  EXPECT_EQ(out, "x\xD6\xD0yx\xE4\xB8\xADy");

  std::string again = "x\xE4\xB8\xAD\xFFy";
  // The view covers E4 B8 AD FF inside again, giving 中 and one U+FFFD.
  append_utf8_repaired(std::string_view(again).substr(1, 4), again);
  EXPECT_EQ(again, "x\xE4\xB8\xAD\xFFy\xE4\xB8\xAD\xEF\xBF\xBD");

  // Longer than one slice and three times as long once converted, so that the
  // output grows away from its input while it is being written.
  const std::string euros(100000, '\x80');
  // Each 80 byte becomes the three euro bytes, so 100000 input bytes grow the string by 300000
  // while the input still points into it.
  std::string grown = euros;
  append_ansi_as_utf8(grown, grown);
  std::string expected = euros;
  for (std::size_t i = 0; i < euros.size(); ++i) expected += "\xE2\x82\xAC";
  // EXPECT_TRUE reports a failure without printing the two 400000-byte strings.
  EXPECT_TRUE(grown == expected);

  std::string broken(100000, '\xFF');
  append_utf8_repaired(broken, broken);
  // Each FF byte becomes a three-byte U+FFFD: 100000 + 3·100000 = 400000.
  EXPECT_EQ(broken.size(), 400000u);
  EXPECT_EQ(broken.substr(100000, 6), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

// Random input made of pieces that matter: ASCII runs, every high byte, valid
// and truncated UTF-8, code page 936 pairs (valid and not), GB18030 four-byte
// sequences (of either part, empty ones and cut ones), NULs.
class PieceGenerator {
 public:
  // Seeded, so every run builds the same inputs.
  explicit PieceGenerator(std::uint32_t seed) : rng_(seed) {}

  std::string text(int pieces, bool allow_nul) {
    std::string out;
    for (int i = 0; i < pieces; ++i) piece(out, allow_nul);
    return out;
  }

 private:
  // Uniform over 0..n-1, so n must be at least 1.
  unsigned pick(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(rng_); }

  // Picks one of six ranges of code points, each needing at least two UTF-8 bytes.
  char32_t code_point() {
    switch (pick(6)) {
      case 0: return 0x80 + pick(0x780);        // two bytes
      case 1: return 0x4E00 + pick(0x5200);     // CJK
      case 2: return 0xE000 + pick(0x1900);     // private use
      // Up to 0x10000 + 0xFFFFF = 0x10FFFF, the last code point.
      case 3: return 0x10000 + pick(0x100000);  // outside the BMP
      case 4: return 0xFF00 + pick(0x100);      // full-width forms
      default: {
        // 0x800..0xFFFF. A surrogate is moved up by 0x800 (D800 to E000, DFFF to E7FF), so none
        // comes out.
        const char32_t cp = 0x800 + pick(0xF800);
        return cp >= 0xD800 && cp <= 0xDFFF ? cp + 0x800 : cp;
      }
    }
  }

  void piece(std::string& out, bool allow_nul) {
    // One of 24 piece kinds, each case weighted by how many of the 24 values it covers.
    switch (pick(24)) {
      case 0:
        // When NUL is not allowed, this value falls through to an ASCII run instead.
        if (allow_nul) {
          out += '\0';
          break;
        }
        [[fallthrough]];
      case 1:
      case 2:
      case 3:
      case 4:
      case 5: {
        // Printable ASCII 20..7E. The run is 1..40 long a quarter of the time and 1..6 long
        // otherwise.
        const unsigned n = 1 + pick(pick(4) == 0 ? 40 : 6);
        for (unsigned k = 0; k < n; ++k) out += static_cast<char>(0x20 + pick(0x5F));
        break;
      }
      case 6:
      case 7: out += static_cast<char>(0x80 + pick(0x80)); break;
      case 8:
      case 9:
      case 10: out += utf8_of(code_point()); break;
      case 11:
      case 12: {
        // code_point is at least 0x80, so full has two or more bytes, and the kept 1..size-1 bytes
        // always cut it.
        const std::string full = utf8_of(code_point());
        out += full.substr(0, 1 + pick(static_cast<unsigned>(full.size()) - 1));
        break;
      }
      case 13:
      case 14:
      case 15:
        // A lead 81..FE with a following byte 40..FF, which may or may not form a pair.
        out += static_cast<char>(0x81 + pick(0x7E));
        out += static_cast<char>(0x40 + pick(0xC0));
        break;
      case 16: out += four_byte_sequence(pick(kBmpFourByteSequences)); break;
      case 17:
      case 18: out += four_byte_sequence(pick(kFourByteSequences)); break;
      // The first one to three bytes of a four-byte sequence, that is, a cut one.
      case 19: out += four_byte_sequence(pick(kFourByteSequences)).substr(0, 1 + pick(3)); break;
      // Any byte but NUL.
      default: out += static_cast<char>(1 + pick(0xFF)); break;
    }
  }

  std::mt19937 rng_;
};

// Every promise of the module, for one input.
void check_conversions(const std::string& x) {
  // Inputs over 200 bytes trace only their size.
  SCOPED_TRACE(x.size() > 200 ? "size " + std::to_string(x.size()) : hex(x));
  // next_code_point and utf8_in_ansi are given the text only up to the first NUL.
  const std::string text = std::string(before_nul(x));

  const std::string from_ansi = ansi_to_utf8(x);
  ASSERT_EQ(from_ansi, utf8_of(reference_ansi_code_points(x)));
  ASSERT_TRUE(fuzz::well_formed_utf8(from_ansi));

  const std::string repaired = utf8_repaired(x);
  const std::u32string code_points = reference_utf8_code_points(x);
  ASSERT_EQ(repaired, utf8_of(code_points));
  ASSERT_TRUE(fuzz::well_formed_utf8(repaired));
  // Repairing twice must change nothing.
  ASSERT_EQ(utf8_repaired(repaired), repaired);
  ASSERT_EQ(code_points_by_next_code_point(text), code_points);

  const std::optional<std::string> in_ansi = utf8_in_ansi(text);
  ASSERT_EQ(in_ansi, reference_ansi_of(code_points));
  if (in_ansi) {
    // When a form exists, decoding it must return the text, and ansi_length must equal its byte
    // count.
    ASSERT_EQ(ansi_to_utf8(*in_ansi), text);
    ASSERT_EQ(ansi_length(text), in_ansi->size());
  }

  // The append forms must add exactly what the plain conversions give.
  std::string appended = "pre";
  append_ansi_as_utf8(x, appended);
  ASSERT_EQ(appended, "pre" + from_ansi);
  appended = "pre";
  append_utf8_repaired(x, appended);
  ASSERT_EQ(appended, "pre" + repaired);
}

TEST(TextConversionDifferential, RandomShortInputs) {
  PieceGenerator gen(20240605);
  for (int i = 0; i < 20000; ++i) {
    // Lengths of 0..39 pieces, with NUL allowed in every third input.
    ASSERT_NO_FATAL_FAILURE(check_conversions(gen.text(i % 40, i % 3 == 0)));
  }
}

TEST(TextConversionDifferential, RandomLongInputs) {
  // Longer than the 64 KiB slices the conversions to UTF-8 work in.
  PieceGenerator gen(7);
  // 40000 pieces give inputs well over 64 KiB, so the slices join many times.
  for (int i = 0; i < 6; ++i) ASSERT_NO_FATAL_FAILURE(check_conversions(gen.text(40000, false)));
}

TEST(TextConversionDifferential, HandPickedInputs) {
  std::vector<std::string> inputs;
  const std::string ascii = "0123456789abcdefghijklmnopqrstuvwxyz";
  // Every high byte alone, before ASCII, after ASCII, and as a pair with every
  // other high byte, at each offset around the 16-byte blocks.
  for (int b = 0x80; b <= 0xFF; ++b) {
    const char c = static_cast<char>(b);
    // Offsets 14 to 17 and 31 put the byte around the ends of the first and second block.
    for (std::size_t offset : {0u, 1u, 7u, 8u, 14u, 15u, 16u, 17u, 31u}) {
      inputs.push_back(ascii.substr(0, offset) + c);
      inputs.push_back(ascii.substr(0, offset) + c + ascii);
      inputs.push_back(ascii.substr(0, offset) + c + "\0"s + ascii);
    }
    // Every pair of high bytes, then an ASCII byte.
    for (int t = 0x80; t <= 0xFF; ++t) inputs.push_back(std::string{c, static_cast<char>(t)} + "x");
  }
  // Every truncation of some sequences, at the end and before ASCII and NUL.
  for (const std::string& full : {"\xE4\xB8\xAD"s, "\xF0\x9F\x98\x80"s, "\xC3\xA9"s, "\xD6\xD0"s, "\xEF\xBF\xBD"s,
                                  "\x95\x32\x82\x36"s, "\x81\x30\x81\x30"s}) {
    // n runs from 0, the empty prefix, to the whole sequence.
    for (std::size_t n = 0; n <= full.size(); ++n) {
      inputs.push_back(full.substr(0, n));
      inputs.push_back(full.substr(0, n) + "A");
      inputs.push_back(full.substr(0, n) + "\0A"s);
      // Fifteen ASCII bytes first, so each prefix starts at the last place of a block.
      inputs.push_back(ascii.substr(0, 15) + full.substr(0, n) + ascii);
    }
  }
  // A code page 936 pair, a four-byte sequence and a UTF-8 sequence across the
  // 64 KiB slice boundary.
  for (std::size_t before = 65530; before <= 65540; ++before) {
    inputs.push_back(std::string(before, 'a') + "\xD6\xD0" + ascii);
    inputs.push_back(std::string(before, 'a') + "\x95\x32\x82\x36" + ascii);
    inputs.push_back(std::string(before, 'a') + "\x95\x32\x82");
    inputs.push_back(std::string(before, 'a') + "\xE4\xB8\xAD" + ascii);
    inputs.push_back(std::string(before, 'a') + "\xF0\x9F\x98\x80" + ascii);
    inputs.push_back(std::string(before, 'a') + "\x81");
  }
  // The biggest growth: each byte becomes three.
  inputs.push_back(std::string(200000, '\x80'));  // three UTF-8 bytes per byte
  inputs.push_back(std::string(200000, '\xD6'));  // pairs D6 D6
  std::string four_bytes;
  for (int i = 0; i < 30000; ++i) four_bytes += "\x95\x32\x82\x36";
  inputs.push_back(four_bytes);
  for (const std::string& x : inputs) ASSERT_NO_FATAL_FAILURE(check_conversions(x));
}

// Converts every way from several threads released at once; true when every
// result was right. The expected values are literals so that nothing touches the
// module before the threads do.
bool convert_from_many_threads_at_once() {
  constexpr int kThreads = 8;
  std::latch start(kThreads);
  std::atomic<bool> ok{true};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // (i + t) % 3 offsets each thread's cycle, so different conversions run at the same moment.
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int i = 0; i < 200; ++i) {
        bool good = true;
        switch ((i + t) % 3) {
          case 0:
            good = utf8_in_ansi("\xE4\xB8\xAD\xE6\x96\x87xyz\xE2\x82\xAC") == "\xD6\xD0\xCE\xC4xyz\x80" &&
                   !utf8_in_ansi("\xF0\x9F\x98\x80");
            break;
          case 1:
            good = ansi_to_utf8("\xD6\xD0\x81,\x95\x32\x82\x36\x81\x30\x81\x30") ==
                   "\xE4\xB8\xAD\xEF\xBF\xBD,\xF0\xA0\x80\x80\xC2\x80";
            break;
          default:
            good = ansi_length("a\xE4\xB8\xAD\xE2\x82\xAC\xF0\x9F\x98\x80") == 6 &&
                   utf8_repaired("a\xE4\xB8") == "a\xEF\xBF\xBD";
            break;
        }
        // Any wrong result clears ok; it is atomic because every thread writes it.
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
  // The alarm ends a child that deadlocks on the first use instead of stalling the suite.
  EXPECT_EXIT(
      {
        ::alarm(60);
        std::exit(convert_from_many_threads_at_once() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

TEST(TextConversionThreads, ManyThreadsAllDirections) {
  PieceGenerator gen(1234);
  // Random inputs for ansi_to_utf8 and utf8_repaired.
  std::vector<std::string> inputs;
  for (int i = 0; i < 200; ++i) inputs.push_back(gen.text(30, false));
  // Texts of characters code page 936 holds, so that utf8_in_ansi has bytes to give.
  const auto& entries = cp936_data().entries;
  std::mt19937 rng(5678);
  std::vector<std::string> held(200);
  for (std::string& text : held)
    for (int k = 0; k < 20; ++k) text += utf8_of(entries[1 + rng() % (entries.size() - 1)].second);
  std::vector<std::string> from_ansi, repaired;
  std::vector<std::optional<std::string>> in_ansi;
  // The expected results are computed on this thread before any worker starts.
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    from_ansi.push_back(ansi_to_utf8(inputs[i]));
    repaired.push_back(utf8_repaired(inputs[i]));
    in_ansi.push_back(utf8_in_ansi(held[i]));
    ASSERT_TRUE(in_ansi.back());
  }
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < 20; ++round)
        for (std::size_t i = 0; i < inputs.size(); ++i) {
          // Each worker repeats all three conversions 20 times over and counts any result that
          // differs.
          if (ansi_to_utf8(inputs[i]) != from_ansi[i]) ++mismatches;
          if (utf8_repaired(inputs[i]) != repaired[i]) ++mismatches;
          if (utf8_in_ansi(held[i]) != in_ansi[i]) ++mismatches;
        }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace tarnlow
