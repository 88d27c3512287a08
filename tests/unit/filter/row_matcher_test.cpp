#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_conversion.h"
#include "filter/filter_operators.h"
#include "filter/row_matcher.h"
#include "shared/row_match_reference.h"

namespace tarnlow {
namespace {

using namespace std::string_view_literals;

constexpr auto utf8 = EncodingCode::utf8;
constexpr auto gbk = EncodingCode::ansi;
constexpr auto equals = FilterOperator::equals;
constexpr auto contains = FilterOperator::contains;
constexpr auto less = FilterOperator::less;
constexpr auto greater = FilterOperator::greater;
constexpr auto at_least = FilterOperator::greater_or_equal;
constexpr auto at_most = FilterOperator::less_or_equal;

struct Case {
  const char* name;
  EncodingCode encoding;
  FilterOperator op;
  std::string_view value;  // UTF-8, as typed
  std::string_view line;   // the document's bytes
  int field_index;
  bool matches;
};

void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FieldTest test(c.op, std::string(c.value));
    // The expected answers were worked out by hand; the plain way must give them
    // too, since the random lines below lean on it.
    EXPECT_EQ(reference::row_matches(c.op, c.value, c.field_index, c.encoding, c.line), c.matches);
    RowMatcher matcher(test, c.field_index, c.encoding, {",", character_rule_of(c.encoding)});
    EXPECT_EQ(matcher.matches(c.line), c.matches);
  }
}

// UTF-8 bytes written as escapes: 中 E4 B8 AD, 文 E6 96 87, 김 EA B9 80, 서 EC 84 9C,
// 연 EC 97 B0, ¥ C2 A5, é C3 A9, 😀 F0 9F 98 80, 𠀀 (U+20000) F0 A0 80 80, U+FFFD
// EF BF BD, full-width "１２" EF BC 91 EF BC 92, the ideographic space E3 80 80.
TEST(RowMatcher, Utf8DocumentsMatchAsTheirDisplayText) {
  // clang-format off
  expect_cases({
      {"= on a value with a yen sign", utf8, equals, "¥3.00", "id,\xc2\xa5" "3.00,x", 1, true},
      {"= does not read numbers", utf8, equals, "¥3.00", "id,\xc2\xa5" "3.0,x", 1, false},
      {"包含 on a Korean name", utf8, contains, "서연", "7,\xea\xb9\x80\xec\x84\x9c\xec\x97\xb0", 1, true},
      {"包含 on a Korean name elsewhere", utf8, contains, "서연", "\xea\xb9\x80\xec\x84\x9c\xec\x97\xb0,7", 1, false},
      {"包含 on an accented letter", utf8, contains, "é", "caf\xc3\xa9", 0, true},
      // e followed by U+0301 COMBINING ACUTE ACCENT: no normalisation makes it é.
      {"a combining accent is another text", utf8, contains, "é", "cafe\xcc\x81", 0, false},
      {"= on an emoji", utf8, equals, "😀", "\xf0\x9f\x98\x80,b", 0, true},
      {"包含 on a CJK Extension B character", utf8, contains, "𠀀", "x\xf0\xa0\x80\x80y", 0, true},
      {"a lone byte shows U+FFFD", utf8, equals, "a\xef\xbf\xbd", "a\xff", 0, true},
      {"U+FFFD in the file is U+FFFD", utf8, equals, "a\xef\xbf\xbd", "a\xef\xbf\xbd", 0, true},
      {"a cut sequence shows U+FFFD", utf8, contains, "\xef\xbf\xbd", "x\xe4\xb8", 0, true},
      {"a whole sequence shows no U+FFFD", utf8, contains, "\xef\xbf\xbd", "\xe4\xb8\xad", 0, false},
      {"a broken lead byte before the value", utf8, contains, "中", "\xf0\xe4\xb8\xad", 0, true},
      {"a broken field never equals a whole value", utf8, equals, "中", "\xe4\xb8\xad\xad", 0, false},
  });
  // clang-format on
}

// The GBK cases below write code page 936 bytes as escapes, made with Windows'
// table and GB18030's four-byte sequences for the characters two bytes cannot
// hold: 中 D6 D0, 兄 D0 D6, 文 CE C4, é A8 A6, full-width ￥ A3 A4, "１２" A3 B1
// A3 B2, the ideographic space A1 A1, 丂 81 40, 丄 81 41; ¥ 81 30 84 36, 김 82 38
// 8B 31, 서 83 31 F3 39, 연 83 32 F1 35, 😀 94 39 FC 36, 𠀀 95 32 82 36.
TEST(RowMatcher, GbkDocumentsMatchAsTheirDisplayText) {
  // clang-format off
  expect_cases({
      {"= on a yen sign held in four bytes", gbk, equals, "¥3.00", "id,\x81\x30\x84\x36" "3.00", 1, true},
      {"= on a full-width yen sign", gbk, equals, "￥3.00", "\xa3\xa4" "3.00", 0, true},
      {"the two yen signs differ", gbk, equals, "¥3.00", "\xa3\xa4" "3.00", 0, false},
      {"包含 on a Korean name", gbk, contains, "서연", "1,\x82\x38\x8b\x31\x83\x31\xf3\x39\x83\x32\xf1\x35", 1, true},
      {"= on one Korean syllable", gbk, equals, "서", "\x83\x31\xf3\x39", 0, true},
      {"= on an accented letter", gbk, equals, "café", "caf\xa8\xa6", 0, true},
      {"= on an emoji", gbk, equals, "😀", "\x94\x39\xfc\x36", 0, true},
      {"包含 on a CJK Extension B character", gbk, contains, "𠀀", "x\x95\x32\x82\x36", 0, true},
      {"a lead byte at the end shows U+FFFD", gbk, equals, "a\xef\xbf\xbd", "a\x81", 0, true},
      {"= on a Chinese value", gbk, equals, "中文", "x,\xd6\xd0\xce\xc4", 1, true},
  });
  // clang-format on
}

// A character's second byte may look like a character of its own, and a byte that
// starts no two-byte character stands alone: only the display text says what a
// field holds.
TEST(RowMatcher, GbkValuesMatchWholeCharactersOnly) {
  // clang-format off
  expect_cases({
      {"a letter as a second byte", gbk, contains, "A", "\x81\x41", 0, false},
      {"@ as a second byte", gbk, contains, "@", "x\x81\x40", 0, false},
      {"兄 across two 中", gbk, contains, "兄", "\xd6\xd0\xd6\xd0", 0, false},
      {"兄 after 中", gbk, contains, "兄", "\xd6\xd0\xd0\xd6", 0, true},
      // 81 followed by a digit starts neither a two- nor a four-byte character:
      // it shows U+FFFD and the digit shows as itself.
      {"a digit after a lone lead byte", gbk, contains, "5", "\x81" "5", 0, true},
      {"a digit after a lone lead byte, =", gbk, equals, "\xef\xbf\xbd" "5", "\x81" "5", 0, true},
      // 80 is € and FF is U+F8F5, each one byte.
      {"a letter after the one-byte euro", gbk, contains, "A", "\x80" "A", 0, true},
      {"兄 across the one-byte FF", gbk, contains, "兄", "\xff\xd6\xd0\xd6", 0, false},
      {"中 after the one-byte FF", gbk, contains, "中", "\xff\xd6\xd0\xd6", 0, true},
      {"the euro as one byte", gbk, equals, "€", "\x80", 0, true},
      // GB18030 moved some of the cells Windows maps to private use: 83 36 C7 39
      // shows U+E76C, which code page 936 holds as A2 E3.
      {"a private-use character in four bytes", gbk, equals, "\xee\x9d\xac", "\x83\x36\xc7\x39", 0, true},
      {"a private-use character in two bytes", gbk, equals, "\xee\x9d\xac", "\xa2\xe3", 0, true},
      {"包含 a private-use character in four bytes", gbk, contains, "\xee\x9d\xac", "a\x83\x36\xc7\x39", 0, true},
  });
  // clang-format on
}

TEST(RowMatcher, QuotesAndShortLines) {
  // clang-format off
  expect_cases({
      {"a quoted comma", utf8, equals, "a,b", "\"a,b\",c", 0, true},
      {"the field after a quoted one", utf8, equals, "c", "\"a,b\",c", 1, true},
      {"a quote inside a field stays", utf8, equals, "中\"文\"", "\xe4\xb8\xad\"\xe6\x96\x87\"", 0, true},
      {"a doubled quote in quotes is one", utf8, equals, "say \"hi\"", "\"say \"\"hi\"\"\",x", 0, true},
      {"a line break in quotes", utf8, contains, "\n", "x,\"a\nb\"", 1, true},
      {"an odd quote protects nothing", utf8, equals, "b", "\"a,b", 1, true},
      // A quote inside a sequence: E4 B8 | AD show as U+FFFD on each side of it.
      {"a quote splits a sequence", utf8, contains, "中", "\xe4\xb8\"\xad", 0, false},
      {"a split sequence shows U+FFFD around the quote", utf8, equals, "\xef\xbf\xbd\"\xef\xbf\xbd", "\xe4\xb8\"\xad", 0,
       true},
      {"a quoted GBK comma", gbk, equals, "中,文", "\"\xd6\xd0,\xce\xc4\",x", 0, true},
      // The quote after D6 is never a second byte: it parts D6 from D0, which then
      // show as U+FFFD on each side of it.
      {"a quote after a lead byte", gbk, contains, "中", "\xd6\"\xd0,x", 0, false},
      {"a quote after a lead byte, =", gbk, equals, "\xef\xbf\xbd\"\xef\xbf\xbd", "\xd6\"\xd0,x", 0, true},
      {"the field after it", gbk, equals, "x", "\xd6\"\xd0,x", 1, true},
      {"fewer fields", utf8, contains, "", "a,b", 2, false},
      {"fewer fields in quotes", utf8, contains, "", "\"a,b\"", 1, false},
      {"a final comma starts no field", gbk, equals, "", "a,b,", 2, false},
      {"an empty line is one empty field", utf8, equals, "", "", 0, true},
      {"no field chosen", utf8, contains, "", "a", -1, false},
      {"an empty value equals an empty field", gbk, equals, "", "a,,b", 1, true},
      {"an empty value equals nothing else", utf8, equals, "", "a,x,b", 1, false},
      {"an empty value is in every field", gbk, contains, "", "a,x", 1, true},
      {"an empty value reads as 0", utf8, greater, "", "1", 0, true},
      {"a line ends at its NUL byte", utf8, equals, "c", "a,b\0,c"sv, 2, false},
      {"the field before the NUL", gbk, equals, "b", "a,b\0,c"sv, 1, true},
  });
  // clang-format on
}

TEST(RowMatcher, NumbersReadFullWidthFormsInBothEncodings) {
  // clang-format off
  expect_cases({
      {"UTF-8 full-width digits", utf8, greater, "11.5", "\xef\xbc\x91\xef\xbc\x92", 0, true},
      {"UTF-8 full-width digits, <", utf8, less, "11.5", "\xef\xbc\x91\xef\xbc\x92", 0, false},
      {"UTF-8 ideographic space first", utf8, at_least, "12", "\xe3\x80\x80\xef\xbc\x91\xef\xbc\x92", 0, true},
      {"UTF-8 ideographic space first, <", utf8, less, "12", "\xe3\x80\x80\xef\xbc\x91\xef\xbc\x92", 0, false},
      {"UTF-8 text before the digits", utf8, greater, "0", "x\xef\xbc\x91\xef\xbc\x92", 0, false},
      {"a full-width value", utf8, at_most, "１２", "12,x", 0, true},
      {"a full-width value, <", utf8, less, "１２", "12,x", 0, false},
      {"GBK full-width digits", gbk, greater, "11.5", "\xa3\xb1\xa3\xb2", 0, true},
      {"GBK full-width digits, <", gbk, less, "11.5", "\xa3\xb1\xa3\xb2", 0, false},
      {"GBK ideographic space first", gbk, at_least, "12", "\xa1\xa1\xa3\xb1\xa3\xb2", 0, true},
      {"GBK ideographic space first, ≤", gbk, at_most, "11", "\xa1\xa1\xa3\xb1\xa3\xb2", 0, false},
      {"GBK full-width value as text", gbk, equals, "１２", "\xa3\xb1\xa3\xb2", 0, true},
      {"GBK full-width value as a number", gbk, less, "１３", "x,\xa3\xb1\xa3\xb2", 1, true},
      {"GBK full-width minus", gbk, less, "0", "\xa3\xad\xa3\xb1", 0, true},
      {"GBK quoted number", gbk, at_least, "1", "\"\xa3\xb1\",\xa3\xb2", 0, true},
  });
  // clang-format on
}

// The matcher takes the value as the file's own bytes only when no other bytes
// show the same characters. Windows gives the user-defined cells private-use
// characters, and GB18030 gave some of those characters four-byte sequences too:
// a value that holds a private-use character is therefore tested on display text.
// No other character may have both forms.
TEST(RowMatcher, OnlyPrivateUseCharactersHaveBothATwoAndAFourByteForm) {
  int shared = 0;
  std::string bytes(4, '\0');
  for (int a = 0x81; a <= 0x84; ++a) {
    for (int b = 0x30; b <= 0x39; ++b) {
      for (int c = 0x81; c <= 0xFE; ++c) {
        for (int d = 0x30; d <= 0x39; ++d) {
          bytes = {static_cast<char>(a), static_cast<char>(b), static_cast<char>(c), static_cast<char>(d)};
          const std::string shown = ansi_to_utf8(bytes);
          if (!utf8_in_ansi(shown)) continue;
          ++shared;
          const char* p = shown.data();
          const char32_t character = next_code_point(p, shown.data() + shown.size());
          ASSERT_TRUE(character >= 0xE000 && character <= 0xF8FF) << "U+" << std::hex << unsigned(character);
        }
      }
    }
  }
  // The sequences above do hold such characters (83 36 C7 39 is one).
  EXPECT_GT(shared, 0);
}

// Random lines over the bytes where shortcuts go wrong: quotes, commas, NUL, lead
// bytes before a quote or comma, broken UTF-8 that a quote may split (EF " BC 95),
// GBK lead bytes without a trail, one-byte 80 and FF, four-byte sequences (among
// them one that shows a character two bytes hold too), full-width digits.
std::string random_line(std::mt19937& random) {
  static constexpr std::string_view kPieces[] = {
      "a", "A", "1", "5", ".", " ", "e", "-", ",", ",", "\"", "\"", "\0"sv,
      // UTF-8: 中, €, a cut 中, lone bytes, １, the ideographic space, U+FFFD, 😀.
      "\xe4\xb8\xad", "\xe2\x82\xac", "\xe4\xb8", "\xc3", "\xef", "\xbc\x95", "\xef\xbc\x91", "\xe3\x80\x80",
      "\xef\xbf\xbd", "\xf0\x9f\x98\x80",
      // GBK: 中, 兄, a lone D6, 80, FF, 81, １, the ideographic space, 서, 83 36 C7 39
      // (U+E76C, as A2 E3), ¥, a digit that cuts a four-byte sequence short.
      "\xd6\xd0", "\xd0\xd6", "\xd6", "\x80", "\xff", "\x81", "\xa3\xb1", "\xa1\xa1", "\x83\x31\xf3\x39",
      "\x83\x36\xc7\x39", "\xa2\xe3", "\x81\x30\x84\x36", "\x81\x30"};
  std::uniform_int_distribution<int> length(0, 12);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  std::string line;
  for (int n = length(random); n > 0; --n) line += kPieces[piece(random)];
  return line;
}

// One matcher serves a whole pass, so each one meets many lines: nothing one line
// leaves behind may reach the next.
TEST(RowMatcher, AgreesWithThePlainWayOnRandomLines) {
  std::mt19937 random(20261213);
  std::vector<std::string> lines(400);
  for (std::string& line : lines) line = random_line(random);
  // Values the file's bytes can hold in both encodings, in one of them only, in
  // clang-format off
  // neither (U+FFFD), and a private-use character with two forms.
  const std::string_view values[] = {"a", "1", "5", "", " ", "中", "兄", "a中", "€", "a,b", "\xef\xbf\xbd",
                                     // clang-format on
                                     "서", "¥", "１", "\xee\x9d\xac", "\xef\xa3\xb5", "😀"};
  const FilterOperator operators[] = {equals, contains, less, greater, at_most, at_least};
  int matched = 0;
  int tried = 0;
  for (const std::string_view value : values) {
    for (const FilterOperator op : operators) {
      const FieldTest test(op, std::string(value));
      for (const EncodingCode encoding : {utf8, gbk}) {
        for (int field_index = -1; field_index < 4; ++field_index) {
          RowMatcher matcher(test, field_index, encoding, {",", character_rule_of(encoding)});
          for (const std::string& line : lines) {
            const bool expected = reference::row_matches(op, value, field_index, encoding, line);
            matched += expected;
            ++tried;
            ASSERT_EQ(matcher.matches(line), expected)
                << "line " << ::testing::PrintToString(line) << " field " << field_index << " value " << value
                << (encoding == utf8 ? " in UTF-8" : " in GBK");
          }
        }
      }
    }
  }
  // The inputs must give both answers often to mean anything.
  EXPECT_GT(matched, tried / 20);
  EXPECT_LT(matched, tried - tried / 20);
}

}  // namespace
}  // namespace tarnlow
