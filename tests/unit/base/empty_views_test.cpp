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
#include "base/text_conversion.h"
#include "base/text_width.h"

namespace tarnlow {
namespace {

constexpr std::string_view kNoAddress;
constexpr EncodingCode kEncodings[] = {EncodingCode::utf8, EncodingCode::ansi};

TEST(EmptyViews, TextFunctionsAcceptAViewWithoutAnAddress) {
  ASSERT_EQ(kNoAddress.data(), nullptr);
  EXPECT_EQ(text_before_nul(kNoAddress), "");
  EXPECT_EQ(ansi_to_utf8(kNoAddress), "");
  EXPECT_EQ(utf8_repaired(kNoAddress), "");
  EXPECT_EQ(utf8_in_ansi(kNoAddress), "");
  EXPECT_EQ(ansi_length(kNoAddress), 0u);
  EXPECT_EQ(without_line_end(kNoAddress), "");
  std::string out = "kept";
  append_ansi_as_utf8(kNoAddress, out);
  append_utf8_repaired(kNoAddress, out);
  for (const EncodingCode encoding : kEncodings) append_display_text(kNoAddress, encoding, out);
  EXPECT_EQ(out, "kept");
}

TEST(EmptyViews, SplitterAcceptsAViewWithoutAnAddress) {
  for (const EncodingCode encoding : kEncodings) {
    for (const FieldForm form : {FieldForm::file_bytes, FieldForm::display_text}) {
      FieldList fields;
      split_fields(kNoAddress, RecordFormat{}, encoding, form, fields);
      ASSERT_EQ(fields.size(), 1);
      EXPECT_EQ(fields.field(1), "");
    }
  }
}

}  // namespace
}  // namespace tarnlow
