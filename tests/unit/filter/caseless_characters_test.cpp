#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <unicode/uchar.h>

#include "filter/caseless_characters.h"

namespace tarnlow {
namespace {

// The prefilter seeks a caseless character as itself, whether case is matched or
// not: that is only right if no other character is it in another case. ICU's
// simple mappings and foldings are held to that, every code point.
TEST(CaselessCharacters, NoOtherCharacterMapsOrFoldsOntoACaselessOne) {
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    for (const UChar32 other : {u_tolower(c), u_toupper(c), u_totitle(c), u_foldCase(c, U_FOLD_CASE_DEFAULT)}) {
      if (other == c) continue;
      ASSERT_FALSE(is_caseless(static_cast<char32_t>(c))) << std::hex << c;
      ASSERT_FALSE(is_caseless(static_cast<char32_t>(other))) << std::hex << other;
    }
  }
}

// With case matched an ASCII small letter stands for itself and its capital,
// found by lowering the line's ASCII letters: no other letter lowers to one but
// U+0130 to i and U+212A to k.
TEST(CaselessCharacters, OnlyTwoLettersBeyondAsciiLowerToAsciiLetters) {
  for (UChar32 c = 0x80; c <= 0x10FFFF; ++c) {
    const UChar32 lower = u_tolower(c);
    if (lower >= 'a' && lower <= 'z') {
      EXPECT_TRUE((c == 0x130 && lower == 'i') || (c == 0x212A && lower == 'k')) << std::hex << c;
    }
  }
}

TEST(CaselessCharacters, LongestRunStandingForItself) {
  using enum LoweredLetters;
  struct Case {
    std::string_view text;
    LoweredLetters letters;
    std::string_view run;
  };
  // clang-format off
  const Case cases[] = {
      {"张a三四", caseless_only, "三四"},
      {"张a三四", with_ascii_letters, "张a三四"},
      {"abc", caseless_only, ""},
      {"order-2024", caseless_only, "-2024"},
      {"order-2024", with_ascii_letters, "order-2024"},
      {"kilo", with_ascii_letters, "lo"},       // k and i also stand for U+212A and U+0130
      {"σ12ａ", with_ascii_letters, "12"},      // Greek and full-width letters have case
      {"12ab34", caseless_only, "12"},          // the first of equally long runs
      {"", caseless_only, ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(longest_run_standing_for_itself(c.text, c.letters), c.run);
  }
}

TEST(CaselessCharacters, LoweringTouchesAsciiCapitalsOnly) {
  // GBK: 丄 is 81 41, a capital A as its second byte.
  EXPECT_EQ(ascii_lowered("AbZ@[\x81\x41\xc3\x89"), "abz@[\x81\x61\xc3\x89");
}

}  // namespace
}  // namespace tarnlow
