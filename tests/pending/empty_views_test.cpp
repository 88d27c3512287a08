// An empty std::string_view{} has no address, and the views of an empty buffer or
// of a line that does not exist are such views. Every function that takes bytes
// must accept one: handing its null pointer to memchr or memcpy is undefined
// behaviour even for no bytes, which only the sanitizer builds report.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "filter/export_file.h"
#include "filter/filter_operators.h"
#include "filter/number_of_text.h"
#include "filter/row_matcher.h"
#include "loading/encoding_detection.h"
#include "loading/line_endings.h"
#include "shared/line_end_counting.h"
#include "base/text_conversion.h"
#include "base/field_list.h"
#include "base/field_splitter.h"

namespace tarnlow {
namespace {

constexpr std::string_view kNoAddress;

TEST(EmptyViews, TextFunctionsAcceptAViewWithoutAnAddress) {
  ASSERT_EQ(kNoAddress.data(), nullptr);
  EXPECT_EQ(text_before_nul(kNoAddress), "");
  EXPECT_EQ(utf8_to_ansi(kNoAddress), "");
  EXPECT_EQ(ansi_to_utf8(kNoAddress), "");
  std::string out = "kept";
  append_utf8_as_ansi(kNoAddress, out);
  append_ansi_as_utf8(kNoAddress, out);
  EXPECT_EQ(out, "kept");
  for (const CodePage code_page : {CodePage::utf8, CodePage::ansi}) {
    EXPECT_EQ(to_utf16(kNoAddress, code_page), "");
    EXPECT_EQ(from_utf16(kNoAddress, code_page), "");
  }
  EXPECT_EQ(ansi_to_utf16(kNoAddress), u"");
  EXPECT_EQ(utf16_to_ansi(std::u16string_view()), "");
  EXPECT_EQ(detect_encoding(kNoAddress), EncodingCode::ansi);
  EXPECT_EQ(count_lines(kNoAddress), 1);
  EXPECT_EQ(exact_line_count(kNoAddress, 0), 1);
  EXPECT_EQ(number_of_text(kNoAddress), 0.0);
  std::string record;
  RecordWriter writer(record);
  writer.value(kNoAddress);
  writer.end_record();
  EXPECT_EQ(record, "\r\n");
}

TEST(EmptyViews, SplitterAndRowMatcherAcceptAViewWithoutAnAddress) {
  FieldList fields;
  split_fields(kNoAddress, fields);
  ASSERT_EQ(fields.size(), 1);
  EXPECT_EQ(fields.field(1), "");
  const FieldTest less_than_one(FilterOperator::less, "1");
  for (const EncodingCode encoding : {EncodingCode::utf8, EncodingCode::ansi}) {
    RowMatcher matcher(less_than_one, 0, encoding);
    EXPECT_TRUE(matcher.matches(kNoAddress));
  }
}

}  // namespace
}  // namespace tarnlow
