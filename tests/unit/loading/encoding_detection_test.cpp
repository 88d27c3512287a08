#include "loading/encoding_detection.h"

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "shared/encoding_reference.h"
#include "shared/utf8_reference.h"

namespace tarnlow {

// Lets failures name the encoding.
void PrintTo(EncodingCode code, std::ostream* out) {
  switch (code) {
    case EncodingCode::undecided: *out << "undecided"; return;
    case EncodingCode::utf8: *out << "UTF-8"; return;
    case EncodingCode::utf16_le: *out << "UTF-16LE"; return;
    case EncodingCode::utf16_be: *out << "UTF-16BE"; return;
    case EncodingCode::ansi: *out << "ANSI"; return;
  }
}

namespace {

using namespace std::string_literals;

// Non-ASCII bytes below were made with Python: "中".encode("utf-8") is E4 B8 AD,
// "中".encode("gbk") is D6 D0, "é".encode("utf-8") is C3 A9, "😀".encode("utf-8")
// is F0 9F 98 80, and the UTF-16 samples come from str.encode("utf-16-le").
constexpr std::string_view kChineseUtf8 = "\xe4\xb8\xad";
// "山楂和苹果是水果,价格很便宜".encode("gbk"). Its first six bytes, 山楂和, happen to
// read as two well-formed UTF-8 sequences (C9 BD and E9 AB BA).
constexpr std::string_view kGbkSentence =
    "\xc9\xbd\xe9\xab\xba\xcd\xc6\xbb\xb9\xfb\xca\xc7\xcb\xae\xb9\xfb,"
    "\xbc\xdb\xb8\xf1\xba\xdc\xb1\xe3\xd2\xcb";

std::string repeated(std::string_view bytes, std::size_t times) {
  std::string result;
  result.reserve(bytes.size() * times);
  for (std::size_t i = 0; i < times; ++i) result += bytes;
  return result;
}

// The census of a content that arrives in slices of `slice` bytes (0: at once).
Utf8Census census_of(std::string_view content, std::size_t slice = 0, std::int64_t expected_bytes = 0) {
  Utf8Census census(expected_bytes);
  if (slice == 0) slice = std::max<std::size_t>(content.size(), 1);
  for (std::size_t offset = 0; offset < content.size(); offset += slice) census.feed(content.substr(offset, slice));
  return census;
}

// Detection as the load runs it: the census of the whole file, announced by its size.
EncodingCode detect(std::string_view content) {
  return detect_encoding(content, census_of(content, 4096, static_cast<std::int64_t>(content.size())));
}

TEST(EncodingDetectionTest, MarksFirstThenTheUtf16TestThenTheWholeContent) {
  struct Case {
    const char* name;
    std::string content;
    EncodingCode expected;
  };
  const std::string chinese = repeated(kChineseUtf8, 200);
  // clang-format off
  const Case cases[] = {
      {"UTF-8 mark alone", "\xef\xbb\xbf", EncodingCode::utf8},
      {"UTF-8 mark before GBK text", "\xef\xbb\xbf" + repeated(kGbkSentence, 50), EncodingCode::utf8},
      {"half a UTF-8 mark, then ASCII", "\xef\xbb\x41" "id,name", EncodingCode::ansi},
      {"half a UTF-8 mark, then UTF-8 Chinese", "\xef\xbb\x41" + chinese, EncodingCode::utf8},
      {"UTF-16LE mark alone", "\xff\xfe", EncodingCode::utf16_le},
      {"UTF-16LE mark before UTF-8 Chinese", "\xff\xfe" + chinese, EncodingCode::utf16_le},
      {"UTF-16BE mark", "\xfe\xff\0i\0d"s, EncodingCode::utf16_be},
      {"UTF-16LE without mark (\"ab,cd\")", "a\0b\0,\0c\0d\0"s, EncodingCode::utf16_le},
      {"UTF-16LE text after ten bytes of ASCII", "id,name,ag" "a\0b\0,\0c\0d\0"s, EncodingCode::ansi},
      {"words that read as CJK units", "Bush hid the facts", EncodingCode::ansi},
      {"UTF-8 whose first 10 bytes are ASCII", "id,name,age\r\n1," + chinese, EncodingCode::utf8},
      {"UTF-8 whose first 1000 bytes are ASCII", std::string(1000, 'a') + chinese, EncodingCode::utf8},
      {"one two-byte sequence among ASCII", "\xc3\xa9t\xc3\xa9,ab", EncodingCode::utf8},
      {"GBK text starting 山楂和", repeated(std::string(kGbkSentence) + "\r\n", 20), EncodingCode::ansi},
      {"GBK Chinese", "id,\xd6\xd0" "abc", EncodingCode::ansi},
      {"ASCII, then a GBK lead byte cut by the end", "id,names,\xd6", EncodingCode::ansi},
      {"pure ASCII", "id,name\r\n1,x\r\n", EncodingCode::ansi},
      {"a 1-byte ASCII file", "a", EncodingCode::ansi},
      {"a 1-byte file of a lead byte", "\xe4", EncodingCode::ansi},
      {"empty file", "", EncodingCode::ansi},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(detect(c.content), c.expected);
    // The plain rule, which the fuzz target holds the program to, agrees.
    EXPECT_EQ(reference::detected_encoding(c.content), c.expected);
  }
}

TEST(EncodingDetectionTest, Utf8AllowsAtMostOneBrokenSequencePerHundredCharacters) {
  struct Case {
    std::size_t characters_per_broken_byte;
    EncodingCode expected;
  };
  const Case cases[] = {
      {500, EncodingCode::utf8},
      {100, EncodingCode::utf8},
      {99, EncodingCode::ansi},
      {50, EncodingCode::ansi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "one broken byte per " << c.characters_per_broken_byte << " characters");
    const std::string content = repeated(repeated(kChineseUtf8, c.characters_per_broken_byte) + "\xff", 40);
    EXPECT_EQ(detect(content), c.expected);
  }
}

TEST(Utf8CensusTest, CountsWellFormedAndMaximalIllFormedSequences) {
  struct Case {
    const char* name;
    std::string content;
    std::int64_t well_formed;
    std::int64_t ill_formed;
  };
  // clang-format off
  const Case cases[] = {
      {"empty", "", 0, 0},
      {"pure ASCII", "id,name", 0, 0},
      {"UTF-8 mark", "\xef\xbb\xbf", 1, 0},
      {"two-byte sequences", "\xc3\xa9\xc3\xa9" "a", 2, 0},
      {"three-byte sequence", "a\xe4\xb8\xad", 1, 0},
      {"four-byte sequence", "a\xf0\x9f\x98\x80", 1, 0},
      {"the edges of Table 3-7", "\xe0\xa0\x80\xed\x9f\xbf\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", 5, 0},
      {"three-byte lead with a bad second byte", "a\xe4\x41\xad", 0, 2},
      {"three-byte lead with a bad third byte", "a\xe4\xb8\x41", 0, 1},
      {"stray continuation byte", "a\x80", 0, 1},
      {"byte F8 and its continuations", "a\xf8\x80\x80\x80", 0, 4},
      {"overlong two-byte form", "\xc0\xaf", 0, 2},
      {"overlong three-byte form", "\xe0\x80\xaf", 0, 3},
      {"surrogate", "\xed\xa0\x80", 0, 3},
      {"above U+10FFFF", "\xf4\x90\x80\x80", 0, 4},
      {"byte F5", "\xf5" "a", 0, 1},
      {"GBK pair, the second byte cut by the end", "\xd6\xd0", 0, 1},
      {"a good sequence, then a GBK pair", "\xc3\xa9\xd6\xd0" "a", 1, 2},
      {"three-byte sequence cut by the end", "abcdefgh\xe4\xb8", 0, 0},
      {"four-byte sequence cut by the end", "\xe4\xb8\xad" "\xf0\x9f\x98", 1, 0},
      {"the same cut, then more", "\xf0\x9f\x98" ",", 0, 1},
      {"a bad continuation byte last", "abcdefgh\xe4\x41", 0, 1},
      {"a lead byte last", "abcdefghi\xe4", 0, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Utf8Census census = census_of(c.content);
    EXPECT_EQ(census.well_formed(), c.well_formed);
    EXPECT_EQ(census.ill_formed(), c.ill_formed);
    // The plain reading agrees, so that the other tests may lean on it.
    const reference::Utf8Reading reading = reference::read_as_utf8(c.content);
    EXPECT_EQ(reading.well_formed_multibyte, c.well_formed);
    EXPECT_EQ(reading.ill_formed, c.ill_formed);
  }
}

// Bytes drawn mostly from the lead and continuation ranges, so that sequences of
// every kind, broken ones included, turn up often.
std::string random_utf8ish(std::mt19937& generator, std::size_t size) {
  static constexpr unsigned char kBytes[] = {'a',  ',',  '\n', 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0,
                                             0xc2, 0xc3, 0xdf, 0xe0, 0xe4, 0xed, 0xef, 0xf0, 0xf4, 0xf5};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kBytes) - 1);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(kBytes[pick(generator)]);
  // Whole sequences too, or the well-formed ones would be rare.
  for (std::size_t at = 0; at + 4 <= size; at += 13) bytes.replace(at, 4, "\xf0\x9f\x98\x80");
  for (std::size_t at = 6; at + 3 <= size; at += 17) bytes.replace(at, 3, kChineseUtf8);
  return bytes;
}

TEST(Utf8CensusTest, SlicesOfAnySizeGiveTheCountsOfTheWholeContent) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 generator(seed);
    const std::string content = random_utf8ish(generator, 600);
    const reference::Utf8Reading reading = reference::read_as_utf8(content);
    for (std::size_t slice = 1; slice <= 8; ++slice) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << ", slices of " << slice);
      Utf8Census census;
      for (std::size_t offset = 0; offset < content.size(); offset += slice) {
        census.feed(content.substr(offset, slice));
        census.feed("");  // an empty slice changes nothing
      }
      EXPECT_EQ(census.well_formed(), reading.well_formed_multibyte);
      EXPECT_EQ(census.ill_formed(), reading.ill_formed);
    }
  }
}

// Long stretches of well-formed text are counted by blocks of 64 bytes, and the
// careful walk takes over around anything broken: wherever a broken byte, a cut
// sequence or a slice edge falls, the counts are the plain reading's.
TEST(Utf8CensusTest, WellFormedStretchesOfAnyLengthBetweenBrokenBytes) {
  const std::string characters[] = {"a", "\xc3\xa9", "\xe4\xb8\xad", "\xf0\x9f\x98\x80", ",", "\n"};
  const std::string broken[] = {"\xff", "\xc0\x80", "\xe4\xb8", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\x80"};
  for (unsigned seed = 1; seed <= 30; ++seed) {
    std::mt19937 generator(seed);
    std::string content;
    while (content.size() < 5000) {
      const int stretch = std::uniform_int_distribution<int>(0, 200)(generator);
      for (int k = 0; k < stretch; ++k) content += characters[generator() % std::size(characters)];
      content += broken[generator() % std::size(broken)];
    }
    const reference::Utf8Reading reading = reference::read_as_utf8(content);
    for (const std::size_t slice :
         {std::size_t{0}, std::size_t{63}, std::size_t{64}, std::size_t{65}, std::size_t{1000}}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << ", slices of " << slice);
      const Utf8Census census = census_of(content, slice);
      EXPECT_EQ(census.well_formed(), reading.well_formed_multibyte);
      EXPECT_EQ(census.ill_formed(), reading.ill_formed);
    }
  }
}

TEST(Utf8CensusTest, ThenTakesInTheCensusOfTheContentThatFollows) {
  std::mt19937 generator(5);
  const std::string content = random_utf8ish(generator, 400) + "\xe4\xb8";
  const Utf8Census whole = census_of(content);
  for (std::size_t cut = 0; cut <= content.size(); ++cut) {
    // The content is only ever cut before a byte that continues no sequence.
    if (cut < content.size() && (static_cast<unsigned char>(content[cut]) & 0xC0) == 0x80) continue;
    SCOPED_TRACE(testing::Message() << "cut at " << cut);
    Utf8Census first = census_of(content.substr(0, cut), 3);
    if (cut < content.size()) first.close_before_more();
    first.then(census_of(content.substr(cut), 5));
    EXPECT_EQ(first.well_formed(), whole.well_formed());
    EXPECT_EQ(first.ill_formed(), whole.ill_formed());
  }

  // A sequence that the later census was cut off in is completed by what follows.
  Utf8Census first = census_of("a");
  first.then(census_of("b\xe4\xb8"));
  first.feed("\xad");
  EXPECT_EQ(first.well_formed(), 1);
  EXPECT_EQ(first.ill_formed(), 0);
}

TEST(Utf8CensusTest, StoppingEarlyNeverChangesTheAnswer) {
  struct Case {
    const char* name;
    std::string content;
    bool says_utf8;
  };
  const std::string gbk = repeated(std::string(kGbkSentence) + "\r\n", 3000);
  const std::string chinese = repeated(kChineseUtf8, 30000);
  const std::string broken = repeated("\xff", 10);
  const Case cases[] = {
      {"GBK text", gbk, false},
      {"UTF-8 Chinese", chinese, true},
      {"GBK text, then as much UTF-8 Chinese", gbk + chinese, false},
      {"a little GBK, then much UTF-8 Chinese", std::string(kGbkSentence) + chinese, true},
      // Every two-byte character left could still outweigh the broken bytes; one
      // broken byte more and nothing could.
      {"10 broken bytes, then 1000 two-byte characters", broken + repeated("\xc3\xa9", 1000), true},
      {"11 broken bytes, then 1000 two-byte characters", broken + "\xff" + repeated("\xc3\xa9", 1000), false},
      {"broken bytes among ASCII, then a slice of UTF-8 that outweighs them",
       std::string(4000, 'a') + broken + std::string(86, 'a') + repeated("\xc3\xa9", 1000), true},
  };
  for (const Case& c : cases) {
    const auto size = static_cast<std::int64_t>(c.content.size());
    ASSERT_EQ(census_of(c.content).says_utf8(), c.says_utf8) << c.name;
    for (const std::size_t slice : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, std::size_t{0}}) {
      SCOPED_TRACE(testing::Message() << c.name << ", slices of " << slice);
      EXPECT_EQ(census_of(c.content, slice, size).says_utf8(), c.says_utf8);
    }
  }

  // The stop does happen: a GBK file is not counted to its end.
  const Utf8Census stopped = census_of(gbk, 4096, static_cast<std::int64_t>(gbk.size()));
  const Utf8Census counted = census_of(gbk);
  EXPECT_LT(stopped.well_formed() + stopped.ill_formed(), counted.well_formed() + counted.ill_formed());
}

TEST(EncodingDetectionTest, Utf16TestPassesOnlyUnitsThatReadAsText) {
  struct Case {
    const char* name;
    std::string sample;
    bool expected;
  };
  const Case cases[] = {
      {"mark", "\xff\xfe", true},
      {"mark then text", "\xff\xfei\0d\0"s, true},
      {"UTF-32LE mark", "\xff\xfe\0\0i\0\0\0"s, false},
      {"ASCII in UTF-16LE", "a\0b\0,\0c\0d\0"s, true},
      {"\"id,名字\" in UTF-16LE", "i\0d\0,\0\x0dT\x57["s, true},
      {"\"中文,é\" in UTF-16LE",
       "-N\x87"
       "e,\0\xe9\0"s,
       true},
      {"CJK punctuation and a line end", "\x02\x30\x0c\xff\r\0"s, true},
      {"CJK units without any ASCII",
       "-N\x87"
       "e",
       false},
      {"Latin-1 letters without any ASCII", "\xe9\0\xe8\0"s, false},
      {"ASCII words", "Bush hid t", false},
      {"GBK text", "\xd6\xd0\xce\xc4", false},
      {"UTF-8 text", "\xe4\xb8\xad\xe6\x96\x87", false},
      {"a control character", "a\0\x01\0"s, false},
      // U+0085 NEXT LINE lies between ASCII and the Latin-1 letters and signs.
      {"a C1 control character", "a\0\x85\0"s, false},
      {"odd length", "a\0b", false},
      {"one byte", "a", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(looks_like_utf16(c.sample), c.expected);
    EXPECT_EQ(reference::reads_as_utf16_text(c.sample), c.expected);
  }
}

}  // namespace
}  // namespace tarnlow
