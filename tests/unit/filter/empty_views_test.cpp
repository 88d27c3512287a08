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

namespace tarnlow {
namespace {

constexpr std::string_view kNoAddress;
constexpr EncodingCode kEncodings[] = {EncodingCode::utf8, EncodingCode::ansi};

TEST(EmptyViews, NumbersRecordsAndTheMatcherAcceptAViewWithoutAnAddress) {
  ASSERT_EQ(kNoAddress.data(), nullptr);
  for (const EncodingCode encoding : kEncodings) EXPECT_EQ(number_of_text(kNoAddress, encoding), 0.0);
  std::string record;
  RecordWriter writer(record);
  writer.value(kNoAddress);
  writer.end_record();
  EXPECT_EQ(record, "\r\n");
  const FieldTest less_than_one(FilterOperator::less, "1");
  for (const EncodingCode encoding : kEncodings) {
    RowMatcher matcher(less_than_one, 0, encoding, RecordFormat{});
    EXPECT_TRUE(matcher.matches(kNoAddress));
    EXPECT_TRUE(less_than_one.passes(kNoAddress, "1", encoding));
  }
  EXPECT_EQ(field_of_plain_record(kNoAddress, ',', 1).field, "");
  std::string value;
  EXPECT_TRUE(field_value(kNoAddress, RecordFormat{}, 1, value));
  EXPECT_EQ(value, "");
}

}  // namespace
}  // namespace tarnlow
