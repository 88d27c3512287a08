/*
 * Tests the CSV record writer, which quotes and separates values and ends each record, and the
 * export file name built from a local date and time.
 */
#include "filter/export_file.h"

#include <gtest/gtest.h>

#include <string>

namespace tarnlow {
namespace {

TEST(Export, QuotesValuesWithACommaQuoteCrOrLfAndDoublesTheirQuotes) {
  std::string out;
  RecordWriter record(out);
  // Only comma, quote, CR and LF force quotes; tab, semicolon and bar stay bare, and an empty
  // value is written as nothing, so the last empty value leaves a comma right before the CRLF.
  for (const char* value : {"plain", "a,b", "say \"hi\"", "\"x\",y", "", "line\nbreak", "cr\r", "a\tb;c|d", ""}) {
    record.value(value);
  }
  record.end_record();
  EXPECT_EQ(out, "plain,\"a,b\",\"say \"\"hi\"\"\",\"\"\"x\"\",y\",,\"line\nbreak\",\"cr\r\",a\tb;c|d,\r\n");
}

TEST(Export, FileNameFollowsTheMoment) {
  struct Case {
    LocalDateTime moment;
    const char* name;
  };
  // Trailing zero parts of the time are dropped, seconds first, then minutes, then hours, but a
  // zero before a non-zero part stays, as in 0时0分1秒.
  const Case cases[] = {
      {{2024, 3, 5, 14, 7, 9}, "2024年3月5日14时7分9秒 export.csv"},
      {{2024, 3, 5, 9, 30, 0}, "2024年3月5日9时30分 export.csv"},
      {{2024, 3, 5, 15, 0, 0}, "2024年3月5日15时 export.csv"},
      {{2024, 3, 5, 0, 0, 0}, "2024年3月5日 export.csv"},
      {{2024, 12, 31, 0, 0, 1}, "2024年12月31日0时0分1秒 export.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(export_file_name(c.moment), c.name);
  }
}

}  // namespace
}  // namespace tarnlow
