// An empty std::string_view{} has no address, and the views of an empty buffer or
// of a line that does not exist are such views. Every function that takes bytes
// must accept one: handing its null pointer to memchr or memcpy is undefined
// behaviour even for no bytes, which only the sanitizer builds report.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "loading/encoding_detection.h"
#include "loading/line_endings.h"
#include "loading/record_blocks.h"
#include "shared/line_end_counting.h"

namespace tarnlow {
namespace {

constexpr std::string_view kNoAddress;

TEST(EmptyViews, ScanningFunctionsAcceptAViewWithoutAnAddress) {
  Utf8Census census;
  census.feed(kNoAddress);
  EXPECT_EQ(detect_encoding(kNoAddress, census), EncodingCode::ansi);
  EXPECT_FALSE(looks_like_utf16(kNoAddress));
  EXPECT_EQ(count_lines(kNoAddress), 1);
  LineEndCounter counter;
  counter.feed(kNoAddress);
  EXPECT_EQ(counter.counts(), LineEndCounts{});
  RecordRun run(RecordFormat{});
  RecordRun* const runs[] = {&run};
  EXPECT_FALSE(read_blocks({.bytes = kNoAddress, .size = 0, .offset = 0}, runs));
  EXPECT_EQ(run.fields, 1);
}

}  // namespace
}  // namespace tarnlow
