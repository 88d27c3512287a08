#include "base/collation.h"

#include <gtest/gtest.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tarnlow {
namespace {

std::optional<std::vector<std::uint8_t>> whole_rank_key(std::string_view utf8) {
  std::vector<std::uint8_t> key(2 * utf8.size());
  const std::optional<std::size_t> got = RankedCharacters::table().key_part(utf8, 0, key);
  if (!got) return std::nullopt;
  key.resize(*got);
  return key;
}

int sign_of(int order) { return (order > 0) - (order < 0); }

// Texts of characters that do and do not have ranks, compared pairwise: where
// both have rank keys, the keys must order them as ICU's zh collator does, and
// equal keys only texts it finds equal. The characters (UTF-8 as written here)
// hold Hanzi read alike (他 她 它) and read more than one way (长 重 行), Hanzi
// whose pinyin begins alike, digits, lower-case letters and punctuation, pairs
// the collator reads as one (contractions: "l·", 沈阳, 重庆, 藏文), and characters
// told apart only by accent, case or width (é A Ａ １), which have no rank.
TEST(RankedCharacters, OrderTextsAsTheCollatorDoes) {
  const std::vector<std::string> characters = {
      "他", "她", "它", "长", "重", "行", "中", "华", "东", "区", "啊", "阿", "北", "京", "号", "〇", "沈", "阳", "庆",
      "藏", "文", "0",  "1",  "9",  "a",  "b",  "l",  "·",  "-",  ",",  " ",  "。", "、", "é",  "A",  "Ａ", "１"};
  UErrorCode error = U_ZERO_ERROR;
  UCollator* collator = ucol_open("zh", &error);
  ASSERT_TRUE(U_SUCCESS(error));
  std::mt19937 random(5);
  std::vector<std::string> texts;
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    for (std::size_t length = random() % 7; length > 0; --length) text += characters[random() % characters.size()];
    texts.push_back(text);
  }
  for (const char* pair : {"沈阳", "重庆", "藏文", "l·", "沈", "阳", "重", "庆", "藏", "文", "l", "·"})
    texts.push_back(pair);
  std::size_t ranked_pairs = 0;
  for (int i = 0; i < 200'000; ++i) {
    const std::string& a = texts[random() % texts.size()];
    const std::string& b = texts[random() % texts.size()];
    const auto key_a = whole_rank_key(a);
    const auto key_b = whole_rank_key(b);
    if (!key_a || !key_b) continue;
    ++ranked_pairs;
    error = U_ZERO_ERROR;
    const int expected = ucol_strcollUTF8(collator, a.data(), static_cast<std::int32_t>(a.size()), b.data(),
                                          static_cast<std::int32_t>(b.size()), &error);
    const int got = *key_a < *key_b ? -1 : *key_b < *key_a ? 1 : 0;
    ASSERT_EQ(got, sign_of(expected)) << a << " | " << b;
  }
  ucol_close(collator);
  EXPECT_GT(ranked_pairs, 10'000u);

  // Beyond the characters the table holds: ill-formed UTF-8, a surrogate's bytes
  // and a character beyond the Basic Multilingual Plane (U+1F600).
  for (const char* unranked :
       {"é", "A", "Ａ", "１", "华东A", "重庆市", "去沈阳", "华\xff", "\xed\xa0\x80", "\xf0\x9f\x98\x80"}) {
    SCOPED_TRACE(unranked);
    EXPECT_EQ(whole_rank_key(unranked), std::nullopt);
  }
  for (const char* ranked : {"华东区2号", "他她它", "北京-1, 〇。", "重要", "阳光", "庆重", "沈"}) {
    SCOPED_TRACE(ranked);
    EXPECT_NE(whole_rank_key(ranked), std::nullopt);
  }
}

// A part of a key from anywhere in it is that slice of the whole key, and says
// where the key ends.
TEST(RankedCharacters, HandsOutAnyPartOfAKey) {
  const std::string text = "北京市朝阳区建国路88号";
  const std::vector<std::uint8_t> whole = whole_rank_key(text).value();
  ASSERT_EQ(whole.size(), 2 * 12u);
  EXPECT_EQ(std::count(whole.begin(), whole.end(), 0), 0);
  for (std::size_t from : {0u, 3u, 8u, 16u, 20u, 24u, 30u}) {
    SCOPED_TRACE(from);
    std::array<std::uint8_t, 8> part{};
    const std::size_t got = RankedCharacters::table().key_part(text, from, part).value();
    const std::size_t expected = from < whole.size() ? std::min<std::size_t>(8, whole.size() - from) : 0;
    ASSERT_EQ(got, expected);
    EXPECT_TRUE(std::equal(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(got),
                           whole.begin() + static_cast<std::ptrdiff_t>(std::min(from, whole.size()))));
  }
}

}  // namespace
}  // namespace tarnlow
