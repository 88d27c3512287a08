#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <string_view>

#include "program_fixture.h"
#include "script_harness.h"

namespace tarnlow::testing {
namespace {

enum Operator { contains = 0, equals = 1, greater = 2, less = 3, at_least = 4, at_most = 5 };

// Filters a one-field file of the given values (header "v") and answers the row
// numbers that matched.
std::vector<std::string> filter_values(const std::vector<std::string>& values, Operator op, const std::string& value) {
  TemporaryFolder folder;
  std::string content = "v\r\n";
  for (const std::string& v : values) content += v + "\r\n";
  const auto path = folder.write("values.csv", content);
  const auto result = Script()
                          .open(path)("select", "组合框_运算符", static_cast<int>(op))("type", "编辑框_值", value)(
                              "click", "按钮_筛选")("dump")
                          .run();
  return row_numbers(result.dumps.at(0));
}

TEST(RowFilter, OperatorsOnATableOfCases) {
  struct Case {
    const char* name;
    std::vector<std::string> fields;  // the file's bytes
    Operator op;
    std::string value;  // as typed
    std::vector<std::string> matching_rows;
  };
  const Case cases[] = {
      {"= compares bytes", {"5", "5.0", "05", " 5", "5"}, equals, "5", {"1", "5"}},
      {"= is case-sensitive", {"abc", "ABC"}, equals, "abc", {"1"}},
      {"> keeps the tolerance", {"4.00000005", "4.0000002", "4"}, greater, "4", {"2"}},
      {">= and <= inside the tolerance", {"5"}, at_least, "5.00000005", {"1"}},
      {"<= inside the tolerance", {"5"}, at_most, "5.00000005", {"1"}},
      {"< outside the tolerance only", {"5"}, less, "5.00000005", {}},
      {"> outside the tolerance only", {"5"}, greater, "5.00000005", {}},
      // 0.0000001 - 0 is exactly the tolerance in double arithmetic, and a difference
      // of exactly the tolerance counts as equal.
      {"> is false at exactly the tolerance", {"0.0000001", "0.0000002"}, greater, "0", {"2"}},
      {"< is false at exactly the tolerance", {"0", "-0.0000001"}, less, "0.0000001", {"2"}},
      {">= is true at exactly the tolerance", {"0", "-0.0000001"}, at_least, "0.0000001", {"1"}},
      {"<= is true at exactly the tolerance", {"0.0000001", "0.0000002"}, at_most, "0", {"1"}},
      {"texts without a number count 0", {"abc", "0", "", "2"}, less, "1", {"1", "2", "3"}},
      {"leading blanks and signs", {"  -3", "+7", "1e2", "1e", ".5"}, greater, "0.4", {"2", "3", "4", "5"}},
      // GBK: an ideographic space (A1A1) and full-width "１２" (A3B1 A3B2) read as " 12".
      {"GBK full-width digits", {"\xa1\xa1\xa3\xb1\xa3\xb2", "11"}, greater, "11.5", {"1"}},
      // UTF-8: the same as E3 80 80, EF BC 91 EF BC 92.
      {"UTF-8 full-width digits", {"\xe3\x80\x80\xef\xbc\x91\xef\xbc\x92", "11"}, greater, "11.5", {"1"}},
      {"contains is case-sensitive", {"A", "a", "bab"}, contains, "a", {"2", "3"}},
      // GBK: 中 is D6 D0 and 兄 is D0 D6, so D0 D6 lies across 中中 and then is 兄.
      {"contains skips second bytes", {"\xd6\xd0\xd6\xd0", "\xd6\xd0\xd0\xd6"}, contains, "兄", {"2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(filter_values(c.fields, c.op, c.value), c.matching_rows);
  }
}

TEST(RowFilter, ResultKeepsRowNumbersReportsAndRestoresTheButtons) {
  TemporaryFolder folder;
  std::string content = "id,city\r\n";
  for (int i = 1; i <= 50; ++i)
    content += std::to_string(i) + "," + (i == 3 || i == 17 || i == 42 ? "x" : "y") + "\r\n";
  const auto path = folder.write("c.csv", content);
  const auto result = Script()
                          .open(path)("dump", "summary")("select", "组合框_运算符", 1)("select", "组合框_字段", 1)(
                              "type", "编辑框_值", "x")("click", "按钮_筛选")("dump")
                          .run();
  const Json& dump = result.dumps.at(1);
  EXPECT_EQ(row_numbers(dump), (std::vector<std::string>{"3", "17", "42"}));
  EXPECT_EQ(table_rows(dump)[1], (std::vector<std::string>{"17", "17", "x"}));
  EXPECT_EQ(message_texts(dump), std::vector<std::string>{"筛选结束,共找到 3 个结果"});
  ASSERT_EQ(dump["status_log"].size(), 2u);
  EXPECT_EQ(dump["status_log"][0], "正在搜索文档内容，请等待...");
  // The time and rate depend on the machine; filter_report has its own test.
  EXPECT_TRUE(std::regex_match(dump["status_log"][1].get<std::string>(),
                               std::regex(R"(筛选完毕,共耗时 \d+ 秒 \| 引擎搜索效率 [\d,]+ 项/秒)")))
      << dump["status_log"][1];
  EXPECT_EQ(dump["controls"]["按钮_筛选"]["text"], "筛选");
  EXPECT_TRUE(seven_buttons_enabled(dump));
  EXPECT_EQ(dump["timers"]["时钟"], 0);
  EXPECT_EQ(dump["progress"]["pos"], 0);
  EXPECT_EQ(dump["state"]["filter_active"], 0);
  EXPECT_EQ(dump["controls"]["编辑框_页码"]["text"], "");
}

TEST(RowFilter, EmptyValueIsReportedAndTheFilterEnds) {
  TemporaryFolder folder;
  const auto path = folder.write("e.csv", "a\r\n1\r\n");
  const auto dump = Script().open(path)("click", "按钮_筛选")("dump").run().dumps.at(0);
  EXPECT_EQ(message_texts(dump), std::vector<std::string>{"请填写筛选值"});
  EXPECT_EQ(dump["table"]["row_count"], 0);
  EXPECT_EQ(dump["controls"]["按钮_筛选"]["text"], "筛选");
  EXPECT_TRUE(seven_buttons_enabled(dump));
  EXPECT_EQ(dump["status"][0], "正在搜索文档内容，请等待...");
  EXPECT_EQ(dump["timers"]["时钟"], 0);
}

TEST(RowFilter, ShortLinesDoNotMatchAndTheFilterGoesOn) {
  TemporaryFolder folder;
  const auto path = folder.write("s.csv", "a,b,c\r\n1,2,x\r\n\r\n3\r\n4,5,x\r\n6,7,\r\n");
  const auto dump = Script()
                        .open(path)("select", "组合框_运算符", 1)("select", "组合框_字段", 2)("type", "编辑框_值", "x")(
                            "click", "按钮_筛选")("dump")
                        .run()
                        .dumps.at(0);
  EXPECT_EQ(row_numbers(dump), (std::vector<std::string>{"1", "4"}));
}

TEST(RowFilter, WithoutAFileTheResultIsEmptyAndTheRateZero) {
  const auto dump = Script()("type", "编辑框_值", "x")("click", "按钮_筛选")("dump").run().dumps.at(0);
  EXPECT_EQ(message_texts(dump), std::vector<std::string>{"筛选结束,共找到 0 个结果"});
  EXPECT_EQ(dump["status"][0], "筛选完毕,共耗时 0 秒 | 引擎搜索效率 0 项/秒");
}

TEST(RowFilter, Utf8LinesAreTestedAsDisplayText) {
  TemporaryFolder folder;
  // "城市\n北京\n上海\n" in UTF-8, with a mark.
  const auto path = folder.write("u.csv",
                                 "\xef\xbb\xbf\xe5\x9f\x8e\xe5\xb8\x82\n\xe5\x8c\x97\xe4\xba\xac\n"
                                 "\xe4\xb8\x8a\xe6\xb5\xb7\n");
  const auto dump = Script().open(path)("type", "编辑框_值", "海")("click", "按钮_筛选")("dump").run().dumps.at(0);
  EXPECT_EQ(table_rows(dump), (std::vector<std::vector<std::string>>{{"2", "上海"}}));
}

TEST(RowFilter, SecondFilterReplacesTheFirst) {
  TemporaryFolder folder;
  const auto path = folder.write("r.csv", "a\r\n1\r\n2\r\n3\r\n");
  const auto dump = Script()
                        .open(path)("select", "组合框_运算符", 2)("type", "编辑框_值", "1")("click", "按钮_筛选")(
                            "type", "编辑框_值", "2")("click", "按钮_筛选")("dump")
                        .run()
                        .dumps.at(0);
  EXPECT_EQ(row_numbers(dump), std::vector<std::string>{"3"});
}

// Large enough that a helper thread shares the lines in chunks: the rows still
// arrive complete, once each, in file order.
TEST(RowFilter, ManyRowsArriveInFileOrder) {
  TemporaryFolder folder;
  std::string content = "id,kind,note\r\n";
  std::vector<std::string> expected_numbers;
  for (int i = 1; i <= 120'000; ++i) {
    const bool wanted = i % 3 == 0 || i % 1000 == 7;
    content += std::to_string(i) + (wanted ? ",x," : ",y,") + (i % 5 == 0 ? "\"a,b\"" : "c") + "\r\n";
    if (wanted) expected_numbers.push_back(std::to_string(i));
  }
  const auto dump = Script()
                        .open(folder.write("many.csv", content))("select", "组合框_运算符", 1)(
                            "select", "组合框_字段", 1)("type", "编辑框_值", "x")("click", "按钮_筛选")("dump")
                        .run()
                        .dumps.at(0);
  EXPECT_EQ(row_numbers(dump), expected_numbers);
  const auto rows = table_rows(dump);
  for (const auto& row : rows) {
    const int i = std::stoi(row.at(0));
    ASSERT_EQ(row, (std::vector<std::string>{row.at(0), std::to_string(i), "x", i % 5 == 0 ? "a,b" : "c"}));
  }
}

class OperatorChangedMidPass : public ProgramFixture {};

// One filter, one operator: choosing another operator while the pass runs must not
// start a second pass into the same result.
TEST_F(OperatorChangedMidPass, KeepsTheOperatorTheFilterStartedWith) {
  TemporaryFolder folder;
  window_.queue_dialog_answer(folder.write("ops.csv", "v\r\n1\r\n2\r\n3\r\n").string());
  window_.click_toolbar_button(0);
  ASSERT_TRUE(window_.wait_for_threads(std::chrono::seconds(30)));
  window_.select(Control::组合框_运算符, 1);  // "="
  window_.type(Control::编辑框_值, "2");

  // The filter dispatches events once before it reads its inputs; the operator
  // changes at the dispatch after that one, inside the pass.
  window_.call_later(0, [this] {
    window_.call_later(0, [this] { window_.select(Control::组合框_运算符, 2); });  // ">"
    detail::next_dispatch_ms = 0;
  });
  detail::next_dispatch_ms = 0;
  window_.click(Control::按钮_筛选);

  EXPECT_EQ(window_.combo(Control::组合框_运算符).selected, 2);
  ASSERT_EQ(table_store().row_count(), 1);
  EXPECT_EQ(table_store().cell(0, 0), "2");
}

}  // namespace
}  // namespace tarnlow::testing
