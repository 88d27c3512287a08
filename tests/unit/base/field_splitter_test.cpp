/*
 * Tests the field splitter. split_fields cuts a record into values; a table of quote, separator
 * and double-byte cases is checked against it and against the plain reference reading, and random
 * records are then compared with that reference for three formats. field_value must give the same
 * k-th value as the split. field_of_plain_record must cut as split_fields does up to the first
 * quote or NUL, and report every later field as not plain. The helper split runs split_fields in
 * file-bytes form and copies each view out.
 */
#include "base/field_splitter.h"

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared/record_reference.h"

namespace tarnlow {
namespace {

using namespace std::literals;

// The comma under the UTF-8 rule. kPipeGbk puts the pipe under code page 936, where the cases
// below show a separator byte that also ends a double-byte character.
const RecordFormat kComma{",", CharacterRule::utf8};
const RecordFormat kPipeGbk{"|", CharacterRule::code_page_936};

// The values of a record as the document's bytes, as the export writes them.
std::vector<std::string> split(std::string_view record, const RecordFormat& format = kComma,
                               EncodingCode encoding = EncodingCode::utf8) {
  // A local list, so each call starts from no fields. The values are copied into owned strings
  // before it goes away.
  FieldList fields;
  split_fields(record, format, encoding, FieldForm::file_bytes, fields);
  std::vector<std::string> values;
  for (std::string_view field : fields.views()) values.emplace_back(field);
  return values;
}

// Q stands for a double quote in the case names; the GBK bytes are Python's
// "...".encode("gbk"): 東 96 7C, 亅 81 7C, 詜 D4 7C, ｜ A3 FC, ， A3 AC, 中 D6 D0.
TEST(SplitFields, QuoteRule) {
  // name feeds SCOPED_TRACE; values are the expected fields in order, already unquoted.
  struct Case {
    const char* name;
    std::string record;
    RecordFormat format;
    std::vector<std::string> values;
  };
  // clang-format off
  const Case cases[] = {
      {"a,b,c", "a,b,c", kComma, {"a", "b", "c"}},
      {"empty fields", "a,,b", kComma, {"a", "", "b"}},
      {"an empty field first", ",a", kComma, {"", "a"}},
      {"a name with an underscore", "first_name,x", kComma, {"first_name", "x"}},
      {"a separator last starts no field", "a,b,", kComma, {"a", "b"}},
      {"a lone separator", ",", kComma, {""}},
      {"an empty record", "", kComma, {""}},
      {"spaces kept", " a , b ", kComma, {" a ", " b "}},
      {"Qx,yQ,z", "\"x,y\",z", kComma, {"x,y", "z"}},
      {"a doubled quote is one", "\"a \"\"b\"\" c\",d", kComma, {"a \"b\" c", "d"}},
      {"empty quoted fields", "1,\"\",\"\"", kComma, {"1", "", ""}},
      {"an empty quoted field last", "a,\"\"", kComma, {"a", ""}},
      {"a quoted separator last", "a,\"b,\"", kComma, {"a", "b,"}},
      // 中 (D6 D0) then a quoted field: the quote after a lead byte's partner is seen.
      {"double-byte text around quotes", "\xd6\xd0,\"\xce\xc4,\xd7\xd6\"", {",", CharacterRule::code_page_936}, {"\xd6\xd0", "\xce\xc4,\xd7\xd6"}},
      {"a quote inside a field stays", "5\" disk,x", kComma, {"5\" disk", "x"}},
      {"a quote after a blank stays", "a, \"b,c\"", kComma, {"a", " \"b", "c\""}},
      {"text after a closing quote is kept", "\"ab\"c\"d,e", kComma, {"abc\"d", "e"}},
      {"LF in quotes", "\"line 1\nline 2\",x", kComma, {"line 1\nline 2", "x"}},
      {"CR LF in quotes stays CR LF", "\"x,\r\ny\",z", kComma, {"x,\r\ny", "z"}},
      {"CR in quotes", "\"a\rb\"", kComma, {"a\rb"}},
      {"a quote that never closes protects nothing", "x,\"a,b", kComma, {"x", "\"a", "b"}},
      {"a NUL ends the record's text", "a,b\0,c"s, kComma, {"a", "b"}},
      {"tab", "a\t\"b\tc\"\td", {"\t", CharacterRule::utf8}, {"a", "b\tc", "d"}},
      {"semicolon", "1,5;\"x;y\"", {";", CharacterRule::code_page_936}, {"1,5", "x;y"}},
      {"| after a GBK character ending in 7C", "\x96\x7c|\x81\x7c|\xd4\x7c", kPipeGbk, {"\x96\x7c", "\x81\x7c", "\xd4\x7c"}},
      {"| after ｜", "\xa3\xfc|\xa3\xfc", kPipeGbk, {"\xa3\xfc", "\xa3\xfc"}},
      {"| in quotes in GBK", "\"\x96\x7c|\"|\xd6\xd0", kPipeGbk, {"\x96\x7c|", "\xd6\xd0"}},
      {"| in UTF-8 is always a separator", "\xe4\xb8\xad|\xe6\x96\x87", {"|", CharacterRule::utf8}, {"\xe4\xb8\xad", "\xe6\x96\x87"}},
      {"， in GBK", "\xd6\xd0\xa3\xac\"a\xa3\xac b\"\xa3\xac", {"\xa3\xac", CharacterRule::code_page_936}, {"\xd6\xd0", "a\xa3\xac b"}},
      {"， in UTF-8", "a\xef\xbc\x8c" "b", {"\xef\xbc\x8c", CharacterRule::utf8}, {"a", "b"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the UTF-8 character rule reads the record as UTF-8; every other rule reads it in the
    // ANSI code page.
    const EncodingCode encoding = c.format.characters == CharacterRule::utf8 ? EncodingCode::utf8 : EncodingCode::ansi;
    EXPECT_EQ(split(c.record, c.format, encoding), c.values);
    // The plain reading, which the random records below lean on, gives them too.
    EXPECT_EQ(reference::record_values(c.record, c.format.separator, separator_needs_character_check(c.format)),
              c.values);
  }
}

// Display text removes quotes first and then decodes the whole value. The doubled quote between
// the two GBK characters becomes one quote, giving 中"中, and the lone lead byte of field 2 becomes
// a single U+FFFD (EF BF BD).
TEST(SplitFields, DisplayTextDecodesEachValueWhole) {
  FieldList fields;
  // 中 in GBK (D6 D0) on both sides of a doubled quote, and a broken sequence.
  split_fields("\"\xd6\xd0\"\"\xd6\xd0\",\xd6", kComma, EncodingCode::ansi, FieldForm::display_text, fields);
  EXPECT_EQ(fields.field(1), "中\"中");
  EXPECT_EQ(fields.field(2), "\xef\xbf\xbd");
  // The same list is reused, so this split must replace the fields of the first one.
  split_fields("\"a\nb\",\xe4\xb8", kComma, EncodingCode::utf8, FieldForm::display_text, fields);
  EXPECT_EQ(fields.field(1), "a\nb");
  EXPECT_EQ(fields.field(2), "\xef\xbf\xbd");
}

TEST(SplitFields, AgreesWithThePlainRuleOnRandomRecords) {
  // A fixed seed makes a failing record repeat on every run.
  std::mt19937 random(7);
  // clang-format off
  static const std::string_view kPieces[] = {"a",    ",",    ",",    "\"", "\"", "\xd6\xd0", "\x81", "\xd6",
                                             "\xa3", " ",    "\x40", "|",  "\r\n", "\xa3\xac", "\0"sv};
  // clang-format on
  const RecordFormat formats[] = {kComma, kPipeGbk, {"\xa3\xac", CharacterRule::code_page_936}};
  // The comma appears twice in kPieces, and so does the quote, so they are drawn twice as often.
  // "\0"sv keeps the NUL as one byte rather than an empty piece.
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  // Records of 0 to 40 pieces, so the empty record is covered too.
  std::uniform_int_distribution<int> length(0, 40);
  for (int round = 0; round < 20000; ++round) {
    std::string record;
    for (int n = length(random); n > 0; --n) record += kPieces[piece(random)];
    for (const RecordFormat& format : formats) {
      // Every record is read as ANSI under each of the three formats. The failure message prints
      // the record and the separator so the case can be copied into the table.
      ASSERT_EQ(split(record, format, EncodingCode::ansi),
                reference::record_values(record, format.separator, separator_needs_character_check(format)))
          << ::testing::PrintToString(record) << " cut at " << ::testing::PrintToString(format.separator);
    }
  }
}

TEST(FieldValue, IsTheSplitsValue) {
  std::string value;
  // Fields are numbered from 1, and the value comes back unquoted with the doubled quotes made
  // single.
  EXPECT_TRUE(field_value("a,\"b \"\"c\"\"\",d", kComma, 2, value));
  EXPECT_EQ(value, "b \"c\"");
  EXPECT_TRUE(field_value("a,b,", kComma, 2, value));
  EXPECT_EQ(value, "b");
  // "a,b," has two fields, since a trailing separator starts none, so field 3 and field 0 both
  // give false.
  EXPECT_FALSE(field_value("a,b,", kComma, 3, value));
  EXPECT_FALSE(field_value("a", kComma, 0, value));
}

// Records long enough to span several 16-byte blocks, so that separators, quotes
// and NULs fall on every place of a block and across block edges.
TEST(FieldOfPlainRecord, CutsAsSplitFieldsUpToTheFirstQuoteOrNul) {
  std::mt19937 random(11);
  // No quote or NUL among the pieces, so every record is plain and every field must come back
  // plain.
  static const std::string_view kPieces[] = {"a", ",", ",", "\xd6\xd0", " ", ";", ";"};
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> length(0, 60);
  for (const char separator : {',', ';'}) {
    const RecordFormat format{std::string(1, separator), CharacterRule::code_page_936};
    // A one-byte comma or semicolon cuts plainly even under code page 936.
    ASSERT_TRUE(cuts_plainly(format));
    for (int round = 0; round < 10000; ++round) {
      std::string record;
      for (int n = length(random); n > 0; --n) record += kPieces[piece(random)];
      const std::vector<std::string> values = split(record, format, EncodingCode::ansi);
      // k runs one past the last field. That field must be plain with no value (nullopt) rather
      // than not plain.
      for (std::size_t k = 1; k <= values.size() + 1; ++k) {
        const PlainField cut = field_of_plain_record(record, separator, static_cast<std::int64_t>(k));
        ASSERT_TRUE(cut.plain) << ::testing::PrintToString(record);
        const auto expected = k <= values.size() ? std::optional<std::string_view>(values[k - 1]) : std::nullopt;
        ASSERT_EQ(cut.field, expected) << ::testing::PrintToString(record) << " field " << k;
      }
      // A quote or NUL makes every field from the one it falls in on a case for the
      // whole walk; the fields before it stay plain.
      for (const char special : {'"', '\0'}) {
        // The mark may land anywhere from before the first byte to after the last.
        const std::size_t at = std::uniform_int_distribution<std::size_t>(0, record.size())(random);
        const std::string marked = record.substr(0, at) + special + record.substr(at);
        // The number of fields that end before the mark. For record "a,b" marked at 2, this is 1:
        // field 1 stays plain as "a", and fields 2 and 3 are not plain.
        const auto separators_before =
            static_cast<std::size_t>(std::count(record.begin(), record.begin() + at, separator));
        for (std::size_t k = 1; k <= values.size() + 1; ++k) {
          const PlainField cut = field_of_plain_record(marked, separator, static_cast<std::int64_t>(k));
          ASSERT_EQ(cut.plain, k <= separators_before) << ::testing::PrintToString(marked) << " field " << k;
          if (cut.plain) {
            // A plain field lies wholly before the mark, so it equals the value of the unmarked
            // record.
            ASSERT_EQ(cut.field, std::optional<std::string_view>(values[k - 1]));
          }
        }
      }
    }
  }
  // The pipe under code page 936 needs a character check, and the two-byte separator is not one
  // byte, so neither cuts plainly. The pipe under UTF-8 does.
  EXPECT_FALSE(cuts_plainly(kPipeGbk));
  EXPECT_TRUE(cuts_plainly({"|", CharacterRule::utf8}));
  EXPECT_FALSE(cuts_plainly({"\xa3\xac", CharacterRule::code_page_936}));
}

}  // namespace
}  // namespace tarnlow
