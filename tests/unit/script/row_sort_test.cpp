#include <gtest/gtest.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/bill_number.h"
#include "order/row_sort.h"
#include "script_harness.h"

namespace tarnlow::testing {
namespace {

// A document of two columns, a tag and the value to sort by, in UTF-8 with LF line
// ends. Every fifth tag is quoted around a comma, so that the value is found past
// a quoted field; a value with a comma is quoted.
ColumnRows document_of(const TemporaryFolder& folder, const std::vector<std::string>& values) {
  std::string content = "tag,v\n";
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string& value = values[i];
    content += (i % 5 == 0 ? "\"t," + std::to_string(i) + "\"" : "t" + std::to_string(i)) + "," +
               (value.find(',') != std::string::npos ? "\"" + value + "\"" : value) + "\n";
  }
  const auto path = folder.write("values.csv", content);
  const DocumentFile::Opened opened = DocumentFile::open(path);
  EXPECT_EQ(opened.status, FileReadStatus::ok);
  auto starts = std::make_shared<RecordIndex>();
  EXPECT_EQ(starts->push_back(0), BufferStatus::ok);
  for (std::size_t i = 0; i + 1 < content.size(); ++i) {
    if (content[i] == '\n') {
      EXPECT_EQ(starts->push_back(i + 1), BufferStatus::ok);
    }
  }
  auto records = std::make_shared<DocumentRecords>(DocumentRecords{.file = opened.file, .starts = std::move(starts)});
  return {records, EncodingCode::utf8, kFirstRecord, nullptr};
}

// The order the rows should take, worked out the slow and plain way: the values
// compared pairwise, as numbers when every non-empty one reads as a number,
// otherwise by ICU's zh collator itself; empty values last; equal values, and
// empty ones, in file order.
std::vector<std::uint32_t> expected_order(const std::vector<std::string>& values,
                                          const std::vector<std::uint32_t>& rows, SortDirection direction) {
  const auto blank = [](const std::string& v) { return is_blank_value(v); };
  std::vector<BillNumber> numbers(values.size());
  bool numeric = true;
  for (std::uint32_t row : rows) {
    if (!blank(values[row]) && !read_bill_number(values[row], numbers[row])) numeric = false;
  }
  UErrorCode error = U_ZERO_ERROR;
  UCollator* collator = ucol_open("zh", &error);
  EXPECT_TRUE(U_SUCCESS(error));
  const auto compare = [&](std::uint32_t a, std::uint32_t b) {
    if (numeric) {
      const std::strong_ordering order = compare_values(numbers[a], numbers[b]);
      return order < 0 ? -1 : order > 0 ? 1 : 0;
    }
    error = U_ZERO_ERROR;
    const UCollationResult order =
        ucol_strcollUTF8(collator, values[a].data(), static_cast<std::int32_t>(values[a].size()), values[b].data(),
                         static_cast<std::int32_t>(values[b].size()), &error);
    return order == UCOL_LESS ? -1 : order == UCOL_GREATER ? 1 : 0;
  };
  std::vector<std::uint32_t> order = rows;
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    if (blank(values[a]) || blank(values[b])) return !blank(values[a]) && blank(values[b]);
    const int c = compare(a, b);
    return direction == SortDirection::ascending ? c < 0 : c > 0;
  });
  ucol_close(collator);
  // As numbers of the rows sorted: positions among `rows`.
  for (std::uint32_t& row : order) {
    row = static_cast<std::uint32_t>(std::lower_bound(rows.begin(), rows.end(), row) - rows.begin());
  }
  return order;
}

std::vector<std::uint32_t> sorted_order(const ColumnRows& rows, SortDirection direction, const SortLimits& limits) {
  std::atomic<bool> stop{false};
  std::atomic<int> percent{0};
  const SortResult result = sort_rows(rows, 2, direction, stop, percent, limits);
  EXPECT_EQ(result.outcome, SortOutcome::sorted);
  EXPECT_EQ(percent, 100);
  std::vector<std::uint32_t> order;
  for (std::size_t i = 0; i < result.order.size(); ++i) order.push_back(result.order[i]);
  return order;
}

// Values of one kind, drawn from a fixed seed.
using Values = std::vector<std::string>;

Values bill_numbers(std::size_t count, std::mt19937& random) {
  const std::vector<std::string> forms = {"12",
                                          "-3.5",
                                          "(12.30)",
                                          "\xc2\xa5"
                                          "1,200.50",
                                          "0.5\xe5\x85\x83",
                                          " 7 ",
                                          "\xef\xbc\x98",
                                          "1200.5",
                                          "-0",
                                          "0.00",
                                          ""};
  Values values;
  for (std::size_t i = 0; i < count; ++i) {
    switch (random() % 5) {
      case 0: values.push_back(forms[random() % forms.size()]); break;
      case 1:
        values.push_back(std::to_string(static_cast<int>(random() % 2000) - 1000) + "." +
                         std::to_string(random() % 100));
        break;
      // Twenty digits: many share a double, and only their digits tell them apart.
      case 2: values.push_back("1234567890123456789" + std::to_string(random() % 10)); break;
      // Twenty-eight digits alike in the first twenty-six, and numbers beyond what
      // a double holds either way, which share its infinity or its zero.
      case 3: {
        const std::vector<std::string> beyond = {"42000012342023010112345678" + std::to_string(random() % 100),
                                                 "-42000012342023010112345678" + std::to_string(random() % 100),
                                                 std::to_string(random() % 9 + 1) + std::string(400, '0'),
                                                 "-" + std::to_string(random() % 9 + 1) + std::string(400, '0'),
                                                 "0." + std::string(400, '0') + std::to_string(random() % 9 + 1),
                                                 "0"};
        values.push_back(beyond[random() % beyond.size()]);
        break;
      }
      default: values.push_back(std::to_string(random() % 50)); break;
    }
  }
  return values;
}

// Amounts a double tells apart, without an empty value among them, many equal
// ("12.5" and "12.50" too): their keys settle every order but that of ties.
Values plain_amounts(std::size_t count, std::mt19937& random) {
  Values values;
  for (std::size_t i = 0; i < count; ++i) {
    const int cents = static_cast<int>(random() % 400) - 100;
    const std::string sign = cents < 0 ? "-" : "";
    const int magnitude = std::abs(cents);
    std::string value = sign + std::to_string(magnitude / 10) + "." + std::to_string(magnitude % 10);
    if (random() % 2 == 0) value += "0";
    values.push_back(value);
  }
  return values;
}

Values few_texts(std::size_t count, std::mt19937& random) {
  // 华东 has a sort key of eight bytes exactly, 华东区 and 已完成 longer ones.
  const std::vector<std::string> texts = {"华东", "华东区", "华南", "已完成", "b", "B", "a10", "a9", "", "张三", "bob"};
  Values values;
  for (std::size_t i = 0; i < count; ++i) values.push_back(texts[random() % texts.size()]);
  return values;
}

// `count` texts, each one of `starts`, two in three of the non-blank ones
// followed by a house number.
Values texts_from(const std::vector<std::string>& starts, std::size_t count, std::mt19937& random) {
  Values values;
  for (std::size_t i = 0; i < count; ++i) {
    std::string value = starts[random() % starts.size()];
    if (random() % 3 != 0 && !value.empty() && value != "  ") value += std::to_string(random() % 500) + "号";
    values.push_back(value);
  }
  return values;
}

Values many_texts(std::size_t count, std::mt19937& random) {
  // Four U+FFFF make a sort key whose first eight bytes are all 0xFF (EF BF BF is
  // U+FFFF in UTF-8).
  const std::vector<std::string> starts = {"\xef\xbf\xbf\xef\xbf\xbf\xef\xbf\xbf\xef\xbf\xbf",
                                           "北京市朝阳区建国路",
                                           "北京市朝阳区建设路",
                                           "华东",
                                           "华东x",
                                           "Alpha",
                                           "alpha",
                                           "alpha beta gamma delta",
                                           "",
                                           "  ",
                                           "10",
                                           "9"};
  return texts_from(starts, count, random);
}

// Texts whose every character has a rank (RankedCharacters): Hanzi, digits,
// lower-case letters and punctuation, many alike in their first four characters,
// and "重庆", a pair the collator reads as one, which leaves the column to ICU.
Values ranked_texts(std::size_t count, std::mt19937& random) {
  const std::vector<std::string> starts = {"北京市朝阳区建国路",
                                           "北京市朝阳区建设路",
                                           "华东",
                                           "华东区",
                                           "长安街",
                                           "重要",
                                           "他",
                                           "她",
                                           "它",
                                           "a10",
                                           "a9",
                                           "bob-1",
                                           "",
                                           "  "};
  return texts_from(starts, count, random);
}

Values ranked_texts_and_a_contraction(std::size_t count, std::mt19937& random) {
  Values values = ranked_texts(count, random);
  values[count / 2] = "重庆";
  return values;
}

TEST(RowSort, OrdersAsThePlainComparisonDoesOnEveryPath) {
  struct Case {
    const char* name;
    Values (*make)(std::size_t, std::mt19937&);
    std::size_t rows;
    SortLimits limits;
  };
  // Small limits reach every path with few rows: a text column keeps a dictionary
  // of eight values at most, and groups of alike keys are read again 200 rows at
  // a time, a larger group on its own. Over 50,000 rows two threads share the work.
  const SortLimits small{8, 1 << 10, 200};
  const Case cases[] = {
      {"numbers in every form, one thread", bill_numbers, 500, {}},
      {"numbers in every form, two threads", bill_numbers, 60'000, {}},
      {"numbers in every form, small batches", bill_numbers, 3'000, small},
      {"plain amounts without empty values", plain_amounts, 500, {}},
      {"plain amounts without empty values, two threads", plain_amounts, 60'000, {}},
      {"few texts in a dictionary", few_texts, 500, {}},
      {"few texts in a dictionary, two threads", few_texts, 60'000, {}},
      {"few texts beyond a small dictionary", few_texts, 500, small},
      {"ranked texts beyond a small dictionary", ranked_texts, 3'000, small},
      {"ranked texts beyond a small dictionary, two threads", ranked_texts, 60'000, small},
      {"ranked texts and a contraction", ranked_texts_and_a_contraction, 3'000, small},
      {"many texts", many_texts, 3'000, {}},
      {"many texts, small batches", many_texts, 3'000, small},
      {"many texts, two threads", many_texts, 60'000, {}},
      {"many texts, two threads, small batches", many_texts, 60'000, small},
  };
  for (const Case& c : cases) {
    std::mt19937 random(7);
    const Values values = c.make(c.rows, random);
    TemporaryFolder folder;
    const ColumnRows rows = document_of(folder, values);
    std::vector<std::uint32_t> all(values.size());
    for (std::uint32_t i = 0; i < all.size(); ++i) all[i] = i;
    for (const SortDirection direction : {SortDirection::ascending, SortDirection::descending}) {
      SCOPED_TRACE(std::string(c.name) + (direction == SortDirection::ascending ? ", ascending" : ", descending"));
      EXPECT_EQ(sorted_order(rows, direction, c.limits), expected_order(values, all, direction));
    }
    // A filter's result: every third row.
    ColumnRows chosen = rows;
    std::vector<std::uint32_t> every_third;
    for (std::uint32_t i = 0; i < values.size(); i += 3) every_third.push_back(i);
    auto data_rows = std::make_shared<std::vector<std::uint32_t>>();
    for (std::uint32_t row : every_third) data_rows->push_back(row + 1);
    chosen.chosen = data_rows;
    SCOPED_TRACE(std::string(c.name) + ", every third row");
    EXPECT_EQ(sorted_order(chosen, SortDirection::ascending, c.limits),
              expected_order(values, every_third, SortDirection::ascending));
  }
}

TEST(RowSort, EndsEarlyWhenAskedOrWhenTheFileIsGone) {
  TemporaryFolder folder;
  std::mt19937 random(3);
  const ColumnRows rows = document_of(folder, many_texts(2'000, random));
  std::atomic<bool> stop{true};
  std::atomic<int> percent{0};
  EXPECT_EQ(sort_rows(rows, 2, SortDirection::ascending, stop, percent).outcome, SortOutcome::stopped);

  // Cut short after it was opened, the file no longer holds the rows.
  std::filesystem::resize_file(folder.path() / "values.csv", 100);
  stop = false;
  const SortResult result = sort_rows(rows, 2, SortDirection::ascending, stop, percent);
  EXPECT_EQ(result.outcome, SortOutcome::unreadable);
  EXPECT_EQ(result.read_status, FileReadStatus::changed);
}

}  // namespace
}  // namespace tarnlow::testing
