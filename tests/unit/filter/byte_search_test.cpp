#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "filter/byte_search.h"
#include "filter/caseless_characters.h"

namespace tarnlow {
namespace {

TEST(ByteSearch, FindsWhereTheBlocksOfSixteenBeginAndEnd) {
  struct Case {
    const char* name;
    std::string text;
    std::string needle;
    bool held;
  };
  const std::string block(16, 'x');
  // clang-format off
  const Case cases[] = {
      {"empty needle", "", "", true},
      {"longer than the text", "ab", "abc", false},
      {"the whole text", "abc", "abc", true},
      {"at the start", "ab" + block + block, "ab", true},
      {"at the very end", block + block + "ab", "ab", true},
      {"the last start of a block", block.substr(1) + "ab" + block, "ab", true},
      {"across two blocks", block.substr(2) + "abcd" + block, "abcd", true},
      {"first and last bytes only", block + "a-c" + block, "abc", false},
      {"one byte", block + "\xff" + block, "\xff", true},
      {"a NUL byte", std::string("x\0y", 3) + block, std::string("\0y", 2), true},
      {"high bytes", block + "\xd6\xd0\xd0\xd6", "\xd0\xd6", true},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(holds_bytes(c.text, c.needle), c.held);
  }
}

TEST(ByteSearch, LoweredTextFindsCapitalsAndOnlyThem) {
  struct Case {
    const char* name;
    std::string text;
    std::string needle;  // lowered
    bool held;
  };
  const std::string block(16, 'x');
  // clang-format off
  const Case cases[] = {
      {"capitals", block + "ABC" + block, "abc", true},
      {"mixed", "aBc", "abc", true},
      {"0x20 set alone is no lowering", block + "@" + block, "`", false},
      // GBK: 丄 is 81 41; lowered, its second byte is the small a.
      {"a capital inside a GBK character", block + "\x81\x41" + block, "\x81\x61", true},
      {"high bytes are not folded", block + "\x81" + block, "\xa1", false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(holds_bytes(c.text, c.needle, AsciiCase::lowered), c.held);
  }
}

// Texts and needles of a small alphabet, so that near misses abound: the search
// agrees with std::string_view::find on every one, and with the text's capitals
// lowered, with find in the lowered text. The alphabet holds bytes that 0x20 set
// makes alike ('A' 'a', '@' '`', 0x81 0xA1, 0x02 and the double quote). Where the
// needle is missing, the search says whether the text holds a double quote.
TEST(ByteSearch, AgreesWithFindOnRandomTexts) {
  std::mt19937 generator(7);
  std::uniform_int_distribution<int> letter(0, 9);
  std::uniform_int_distribution<std::size_t> text_length(0, 80);
  std::uniform_int_distribution<std::size_t> needle_length(1, 6);
  const auto random_text = [&](std::size_t length) {
    std::string text(length, 'a');
    for (char& c : text) c = "aAb@`\x80\x81\xa1\"\x02"[letter(generator)];
    return text;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string text = random_text(text_length(generator));
    const std::string needle = random_text(needle_length(generator));
    ASSERT_EQ(holds_bytes(text, needle), text.find(needle) != std::string::npos) << text << " / " << needle;
    const std::size_t from = text.size() / 3;
    ASSERT_EQ(find_bytes(text, needle, from), text.find(needle, from)) << text << " / " << needle;
    const std::string lowered_needle = ascii_lowered(needle);
    bool holds_quote = false;
    const bool held = holds_bytes(text, lowered_needle, AsciiCase::lowered, holds_quote);
    ASSERT_EQ(held, ascii_lowered(text).find(lowered_needle) != std::string::npos) << text << " / " << lowered_needle;
    if (!held) {
      ASSERT_EQ(holds_quote, text.find('"') != std::string::npos) << text << " / " << lowered_needle;
    }
  }
}

}  // namespace
}  // namespace tarnlow
