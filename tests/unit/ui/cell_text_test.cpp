#include "ui/cell_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tarnlow {
namespace {

TEST(CellText, LineBreaksShowAsOneMarkEach) {
  EXPECT_EQ(shown_on_one_line("a\r\nb\nc\rd"), "a↵b↵c↵d");
  EXPECT_EQ(shown_on_one_line("\r\r\n"), "↵↵");
  EXPECT_EQ(shown_on_one_line("纯文本"), "纯文本");
}

// A highlight counts the characters of the value; where the drawn text shows a CR
// LF as one mark, every later character stands one place earlier.
TEST(CellText, ShownCharacterCountsACrLfAsOneMark) {
  struct Case {
    const char* text;
    std::int64_t character;
    std::int64_t shown;
  };
  const Case cases[] = {
      {"abc", 2, 2},  {"a\nb", 2, 2},           {"a\r\nb", 3, 2},   {"a\r\nb", 1, 1},
      {"a\rb", 2, 2}, {"张\r\n三\r\n李", 6, 4}, {"张\r\n三", 2, 2}, {"x\r\n", 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.character));
    EXPECT_EQ(shown_character(c.text, c.character), c.shown);
  }
}

}  // namespace
}  // namespace tarnlow
