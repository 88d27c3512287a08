// An empty std::string_view{} has no address, and the views of an empty buffer or
// of a line that does not exist are such views. Every function that takes bytes
// must accept one: handing its null pointer to memchr or memcpy is undefined
// behaviour even for no bytes, which only the sanitizer builds report.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/document_file.h"
#include "base/field_list.h"
#include "base/field_splitter.h"
#include "base/record_index.h"
#include "base/text_conversion.h"
#include "base/text_width.h"
#include "filter/export_file.h"
#include "filter/filter_operators.h"
#include "filter/number_of_text.h"
#include "filter/row_matcher.h"
#include "loading/encoding_detection.h"
#include "loading/line_endings.h"
#include "loading/record_blocks.h"
#include "shared/line_end_counting.h"

namespace tarnlow {
namespace {

// A default string_view has size zero and a null data(); the first test asserts the null before
// relying on it.
constexpr std::string_view kNoAddress;
// Each call that takes an encoding is tried in both, so each encoding's path sees the address-less
// view.
constexpr EncodingCode kEncodings[] = {EncodingCode::utf8, EncodingCode::ansi};

TEST(EmptyViews, TextFunctionsAcceptAViewWithoutAnAddress) {
  ASSERT_EQ(kNoAddress.data(), nullptr);
  EXPECT_EQ(text_before_nul(kNoAddress), "");
  EXPECT_EQ(ansi_to_utf8(kNoAddress), "");
  EXPECT_EQ(utf8_repaired(kNoAddress), "");
  EXPECT_EQ(utf8_in_ansi(kNoAddress), "");
  EXPECT_EQ(ansi_length(kNoAddress), 0u);
  EXPECT_EQ(without_line_end(kNoAddress), "");
  // out starts non-empty so the appending calls are seen to add nothing, rather than replace or
  // clear it.
  std::string out = "kept";
  append_ansi_as_utf8(kNoAddress, out);
  append_utf8_repaired(kNoAddress, out);
  for (const EncodingCode encoding : kEncodings) {
    append_display_text(kNoAddress, encoding, out);
    EXPECT_EQ(number_of_text(kNoAddress, encoding), 0.0);
  }
  EXPECT_EQ(out, "kept");
  std::string record;
  RecordWriter writer(record);
  writer.value(kNoAddress);
  writer.end_record();
  // One empty value writes no bytes of its own, leaving only the CR LF that ends the record.
  EXPECT_EQ(record, "\r\n");
}

TEST(EmptyViews, ScanningFunctionsAcceptAViewWithoutAnAddress) {
  Utf8Census census;
  census.feed(kNoAddress);
  // No bytes are detected as ANSI, not UTF-8.
  EXPECT_EQ(detect_encoding(kNoAddress, census), EncodingCode::ansi);
  EXPECT_FALSE(looks_like_utf16(kNoAddress));
  // No bytes still count as one line, matching the one empty line a scan reports for an empty
  // file.
  EXPECT_EQ(count_lines(kNoAddress), 1);
  LineEndCounter counter;
  counter.feed(kNoAddress);
  EXPECT_EQ(counter.finish(), LineEndCounts{});
  RecordRun run(RecordFormat{});
  RecordRun* const runs[] = {&run};
  // A block of no bytes at offset zero makes read_blocks return false, yet the run is left
  // counting one field.
  EXPECT_FALSE(read_blocks({.bytes = kNoAddress, .size = 0, .offset = 0}, runs));
  EXPECT_EQ(run.fields, 1);
}

TEST(EmptyViews, SplitterAndRowMatcherAcceptAViewWithoutAnAddress) {
  // An empty field is expected to pass "less than 1", in line with number_of_text reading an empty
  // view as 0.
  const FieldTest less_than_one(FilterOperator::less, "1");
  for (const EncodingCode encoding : kEncodings) {
    for (const FieldForm form : {FieldForm::file_bytes, FieldForm::display_text}) {
      FieldList fields;
      split_fields(kNoAddress, RecordFormat{}, encoding, form, fields);
      ASSERT_EQ(fields.size(), 1);
      // Splitting no bytes gives exactly one field, numbered from 1, and it is empty.
      EXPECT_EQ(fields.field(1), "");
    }
    RowMatcher matcher(less_than_one, 0, encoding, RecordFormat{});
    EXPECT_TRUE(matcher.matches(kNoAddress));
    EXPECT_TRUE(less_than_one.passes(kNoAddress, "1", encoding));
  }
  EXPECT_EQ(field_of_plain_record(kNoAddress, ',', 1).field, "");
  std::string value;
  // field_value reports success for field 1 of an empty record and leaves value empty.
  EXPECT_TRUE(field_value(kNoAddress, RecordFormat{}, 1, value));
  EXPECT_EQ(value, "");
}

}  // namespace
}  // namespace tarnlow
