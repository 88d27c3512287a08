/*
 * Tests detect_encoding, looks_like_utf8 and looks_like_utf16 against tables of named samples.
 * Each loop traces the case name, so a failure tells which sample it came from. The cases pin down
 * which bytes count as evidence for each encoding and how a sample cut off in the middle of a
 * character is treated.
 */
#include "loading/encoding_detection.h"

#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tarnlow {

// Lets failures name the encoding.
void PrintTo(EncodingCode code, std::ostream* out) {
  // Each enumerator returns after printing its name, so unknown values print nothing.
  switch (code) {
    case EncodingCode::undecided:
      *out << "undecided";
      return;
    case EncodingCode::utf8:
      *out << "UTF-8";
      return;
    case EncodingCode::utf16_le:
      *out << "UTF-16LE";
      return;
    case EncodingCode::utf16_be:
      *out << "UTF-16BE";
      return;
    case EncodingCode::ansi:
      *out << "ANSI";
      return;
  }
}

namespace {

using namespace std::string_literals;

// Non-ASCII bytes below were made with Python: "中".encode("utf-8") is E4 B8 AD,
// "中".encode("gbk") is D6 D0, "é".encode("utf-8") is C3 A9, "😀".encode("utf-8")
// is F0 9F 98 80, and the UTF-16 samples come from str.encode("utf-16-le").

TEST(EncodingDetectionTest, DecidesFromTheFirstTenBytes) {
  struct Case {
    const char* name;
    std::string sample;
    EncodingCode expected;
  };
  // "id,name,ag" is exactly ten ASCII bytes and still gives ANSI; "Bush hid t" is ten ASCII bytes
  // that pair up into CJK units if read as UTF-16LE, and it must stay ANSI.
  const Case cases[] = {
      {"UTF-8 mark", "\xef\xbb\xbf" "id,name", EncodingCode::utf8},
      {"half a UTF-8 mark skips the UTF-16 marks", "\xef\xbb\x41", EncodingCode::ansi},
      {"UTF-16LE mark alone", "\xff\xfe", EncodingCode::utf16_le},
      {"UTF-16BE mark", "\xfe\xff\0i\0d"s, EncodingCode::utf16_be},
      {"ASCII-only UTF-8 is taken as ANSI", "id,name,ag", EncodingCode::ansi},
      {"UTF-8 Chinese", "id,\xe4\xb8\xad", EncodingCode::utf8},
      {"GBK Chinese", "id,\xd6\xd0" "abc", EncodingCode::ansi},
      {"GBK lead byte cut off by the sample", "id,names,\xd6", EncodingCode::ansi},
      {"two-byte UTF-8 then only ASCII", "\xc3\xa9" "t\xc3\xa9,ab", EncodingCode::ansi},
      {"two-byte then three-byte UTF-8", "\xc3\xa9\xe4\xb8\xad", EncodingCode::utf8},
      {"a 1-byte ASCII file", "a", EncodingCode::ansi},
      {"a 1-byte file of a lead byte", "\xe4", EncodingCode::ansi},
      {"empty file", "", EncodingCode::ansi},
      {"UTF-16LE without mark (\"ab,cd\")", "a\0b\0,\0c\0d\0"s, EncodingCode::utf16_le},
      {"words that read as CJK units", "Bush hid t", EncodingCode::ansi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(detect_encoding(c.sample), c.expected);
  }
}

// As the cases show, two-byte sequences are skipped over, and the answer comes from the first
// other byte from 0x80 up: a valid longer sequence gives true, and anything else gives false.
TEST(EncodingDetectionTest, Utf8WalkDecidesAtTheFirstByteFrom80Up) {
  struct Case {
    const char* name;
    std::string bytes;
    bool expected;
  };
  // A sequence cut off by the end of the sample counts as valid if the continuation bytes seen so
  // far fit; a bare lead at the end does not.
  const Case cases[] = {
      {"empty", "", false},
      {"mark alone", "\xef\xbb\xbf", true},
      {"pure ASCII", "id,name", false},
      {"three-byte sequence", "a\xe4\xb8\xad", true},
      {"four-byte sequence", "a\xf0\x9f\x98\x80", true},
      {"three-byte lead with a bad second byte", "a\xe4\x41\xad", false},
      {"three-byte lead with a bad third byte", "a\xe4\xb8\x41", false},
      {"stray continuation byte", "a\x80", false},
      {"byte F8", "a\xf8\x80\x80\x80", false},
      {"two-byte sequences are passed over", "\xc3\xa9\xc3\xa9" "a", false},
      {"a bad sequence after good ones", "\xc3\xa9\xd6\xd0", false},
      {"GBK pair", "\xd6\xd0", false},
      {"sample ends after one of two continuation bytes", "abcdefgh\xe4\xb8", true},
      {"sample ends after two of three continuation bytes", "abcdefg\xf0\x9f\x98", true},
      {"sample ends on a bad continuation byte", "abcdefgh\xe4\x41", false},
      {"sample ends on a three-byte lead", "abcdefghi\xe4", false},
      {"sample ends on a two-byte lead", "id,names,\xd6", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(looks_like_utf8(c.bytes), c.expected);
  }
}

// The cases require an even length, reject control units and the UTF-32LE mark, and turn down CJK
// or Latin-1 units with no ASCII unit among them.
TEST(EncodingDetectionTest, Utf16TestPassesOnlyUnitsThatReadAsText) {
  struct Case {
    const char* name;
    std::string sample;
    bool expected;
  };
  // "\x0dT\x57[" is 0x540D 0x5B57 in little-endian order, the two CJK units that follow "id,".
  const Case cases[] = {
      {"mark", "\xff\xfe", true},
      {"mark then text", "\xff\xfei\0d\0"s, true},
      {"UTF-32LE mark", "\xff\xfe\0\0i\0\0\0"s, false},
      {"ASCII in UTF-16LE", "a\0b\0,\0c\0d\0"s, true},
      {"\"id,名字\" in UTF-16LE", "i\0d\0,\0\x0dT\x57["s, true},
      {"\"中文,é\" in UTF-16LE", "-N\x87" "e,\0\xe9\0"s, true},
      {"CJK punctuation and a line end", "\x02\x30\x0c\xff\r\0"s, true},
      {"CJK units without any ASCII", "-N\x87" "e", false},
      {"Latin-1 letters without any ASCII", "\xe9\0\xe8\0"s, false},
      {"ASCII words", "Bush hid t", false},
      {"GBK text", "\xd6\xd0\xce\xc4", false},
      {"UTF-8 text", "\xe4\xb8\xad\xe6\x96\x87", false},
      {"a control character", "a\0\x01\0"s, false},
      {"odd length", "a\0b", false},
      {"one byte", "a", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(looks_like_utf16(c.sample), c.expected);
  }
}

}  // namespace
}  // namespace tarnlow
