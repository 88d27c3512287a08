#include "base/field_splitter.h"

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared/field_split_reference.h"

namespace tarnlow {
namespace {

// The file's bytes of each field, as the export writes them; a line in code page
// 936 unless said otherwise.
std::vector<std::string> split(std::string_view line, EncodingCode encoding = EncodingCode::ansi) {
  FieldList fields;
  split_fields(line, encoding, FieldForm::file_bytes, fields);
  std::vector<std::string> result;
  for (std::string_view field : fields.views()) result.emplace_back(field);
  return result;
}

// Q stands for a double quote in the case names.
TEST(SplitFields, CommasQuotesAndEmptyFields) {
  struct Case {
    const char* name;
    std::string line;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"a,b,c", "a,b,c", {"a", "b", "c"}},
      {"a,,b", "a,,b", {"a", "", "b"}},
      {",a", ",a", {"", "a"}},
      {"a,b, (final comma)", "a,b,", {"a", "b"}},
      {"lone comma", ",", {""}},
      {"empty line", "", {""}},
      {"Qx,yQ,z", "\"x,y\",z", {"x,y", "z"}},
      {"Qa,QQbQQ,cQ,d", "\"a,\"\"b\"\",c\",d", {"a,b,c", "d"}},
      {"Qa,b (unpaired quote)", "\"a,b", {"a", "b"}},
      {"x,Qy", "x,\"y", {"x", "y"}},
      {"first_name,x", "first_name,x", {"first_name", "x"}},
      {"spaces kept", " a , b ", {" a ", " b "}},
      {"quoted final comma", "a,\"b,\"", {"a", "b,"}},
      {"three quotes: the last protects nothing", "\"a,b\",\"c,d", {"a,b", "c", "d"}},
      // 中 (D6 D0) then a quoted span: the quote after a lead byte's partner is seen.
      {"double-byte text around quotes", "\xd6\xd0,\"\xce\xc4,\xd7\xd6\"", {"\xd6\xd0", "\xce\xc4,\xd7\xd6"}},
      // A lead byte followed by a quote (not valid GBK): the quote is its second byte,
      // so it opens no span, but it is still removed and the comma still cuts.
      {"quote hidden behind a lead byte", "\x81\",a,\"b\"", {"\x81", "a", "b"}},
      // A comma hidden behind a lead byte inside a span is not protected.
      {"comma hidden behind a lead byte", "\"\x81,x\",y", {"\x81", "x", "y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(split(c.line), c.fields);
    // The plain rule, which the random lines below lean on, gives them too.
    EXPECT_EQ(reference::field_bytes(c.line, EncodingCode::ansi), c.fields);
  }
}

TEST(SplitFields, AgreesWithThePlainRuleOnRandomLines) {
  std::mt19937 random(7);
  // clang-format off
  static const std::string_view kPieces[] = {"a",    ",",    ",",    "\"", "\"", "\xd6\xd0",
                                             "\x81", "\xd6", "\xa3", " ",  "\x40"};
  // clang-format on
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> length(0, 40);
  for (int round = 0; round < 50000; ++round) {
    std::string line;
    for (int n = length(random); n > 0; --n) line += kPieces[piece(random)];
    ASSERT_EQ(split(line), reference::field_bytes(line, EncodingCode::ansi)) << ::testing::PrintToString(line);
    ASSERT_EQ(split(line, EncodingCode::utf8), reference::field_bytes(line, EncodingCode::utf8))
        << "UTF-8 " << ::testing::PrintToString(line);
  }
}

// Lines long enough to span several 16-byte blocks, so that commas, quotes and NULs
// fall on every place of a block and across block edges.
TEST(FieldOfPlainLine, CutsAsSplitFieldsUpToTheFirstQuoteOrNul) {
  std::mt19937 random(11);
  static const std::string_view kPieces[] = {"a", ",", ",", "\xd6\xd0", " "};
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> length(0, 60);
  for (int round = 0; round < 20000; ++round) {
    std::string line;
    for (int n = length(random); n > 0; --n) line += kPieces[piece(random)];
    const std::vector<std::string> fields = split(line);
    for (std::size_t k = 1; k <= fields.size() + 1; ++k) {
      const PlainLineField cut = field_of_plain_line(line, static_cast<std::int64_t>(k));
      ASSERT_TRUE(cut.plain) << ::testing::PrintToString(line);
      const auto expected = k <= fields.size() ? std::optional<std::string_view>(fields[k - 1]) : std::nullopt;
      ASSERT_EQ(cut.field, expected) << ::testing::PrintToString(line) << " field " << k;
    }
    // A quote or NUL makes every field from the one it falls in on a case for the
    // whole walk; the fields before it stay plain.
    for (const char special : {'"', '\0'}) {
      const std::size_t at = std::uniform_int_distribution<std::size_t>(0, line.size())(random);
      const std::string marked = line.substr(0, at) + special + line.substr(at);
      const auto commas_before = static_cast<std::size_t>(std::count(line.begin(), line.begin() + at, ','));
      for (std::size_t k = 1; k <= fields.size() + 1; ++k) {
        const PlainLineField cut = field_of_plain_line(marked, static_cast<std::int64_t>(k));
        ASSERT_EQ(cut.plain, k <= commas_before) << ::testing::PrintToString(marked) << " field " << k;
        if (cut.plain) {
          ASSERT_EQ(cut.field, std::optional<std::string_view>(fields[k - 1]));
        }
      }
    }
  }
}
}  // namespace
}  // namespace tarnlow
