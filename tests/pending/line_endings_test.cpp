/*
 * Tests line-end counting, the choice of a line end and normalisation, checking the fast code
 * against small byte-at-a-time references defined here. count_byte_by_byte and lines_of_raw give
 * the expected counts and lines. The randomised tests use fixed seeds and feed LineEndCounter in
 * random slices, so the same cases come back on each run. normalised copies raw content into a
 * ByteBuffer and normalises it with counts taken from the raw bytes, which is the order of calls
 * the code under test expects.
 */
#include "loading/line_endings.h"
#include "shared/line_end_counting.h"

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tarnlow {
namespace {

// The fallback covers a value outside the three enumerators, which the switch does not return for.
const char* name_of(LineEnd kind) {
  switch (kind) {
    case LineEnd::crlf:
      return "CR LF";
    case LineEnd::lf:
      return "LF";
    case LineEnd::cr:
      return "CR";
  }
  return "?";
}

}  // namespace

// Lets failures print kinds and counts readably.
void PrintTo(LineEnd kind, std::ostream* out) { *out << name_of(kind); }
void PrintTo(const LineEndCounts& counts, std::ostream* out) {
  *out << "{crlf " << counts.crlf << ", lone lf " << counts.lone_lf << ", lone cr " << counts.lone_cr << "}";
}

namespace {

// The reference the fast code is held against: one byte at a time, the way the
// three kinds are defined.
LineEndCounts count_byte_by_byte(std::string_view bytes) {
  // A CR followed by an LF is one pair and skips the LF; a CR in last place, or before any other
  // byte, is lone.
  LineEndCounts counts;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      ++counts.crlf;
      ++i;
    } else if (bytes[i] == '\r') {
      ++counts.lone_cr;
    } else if (bytes[i] == '\n') {
      ++counts.lone_lf;
    }
  }
  return counts;
}

// The lines of raw content, cut at every line end that the counts count; a line
// end at the very end opens no further line.
std::vector<std::string> lines_of_raw(std::string_view bytes) {
  // Starts with one empty line, so empty content has one line; "a\n\nb" gives {"a", "", "b"},
  // while "a\n" gives just {"a"}.
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') {
      lines.back() += bytes[i];
      continue;
    }
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    // A new line opens only if bytes follow the line end.
    if (i + 1 < bytes.size()) lines.emplace_back();
  }
  return lines;
}

std::string random_line_content(std::mt19937& generator, std::size_t size) {
  // Mostly line ends, so that runs such as CR CR LF and LF LF turn up often.
  static constexpr char kAlphabet[] = {'\r', '\n', '\r', '\n', 'a', 'z', '\0', '\xd6'};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 1);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = kAlphabet[pick(generator)];
  return bytes;
}

std::string repeated(std::string_view bytes, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += bytes;
  return result;
}

std::string normalised(std::string_view raw, LineEnd target) {
  ByteBuffer content(raw);
  // The expectation sits inside the helper, so a failed status is reported without stopping the
  // caller.
  EXPECT_EQ(normalise_line_ends(content, target, count_line_ends(raw)), BufferStatus::ok);
  return std::string(content.view());
}

TEST(LineEndingsTest, AnalysesAndNormalisesTheTenExampleContents) {
  struct Case {
    const char* raw;
    std::int64_t raw_line_count;
    LineEndCounts counts;
    LineEnd decision;
    const char* normalised;
  };
  // raw_line_count is the LF bytes plus one unless the content ends in CR LF: "a\nb\n" gives 2 + 1
  // = 3, and "a\r\nb\r\n" gives 2 + 0 = 2.
  const Case cases[] = {
      {"a\r\nb\r\n", 2, {2, 0, 0}, LineEnd::crlf, "a\r\nb\r\n"},
      {"a\nb\n", 3, {0, 2, 0}, LineEnd::lf, "a\nb\n"},
      {"a\rb\rz", 1, {0, 0, 2}, LineEnd::cr, "a\rb\rz"},
      {"h\r\nx", 2, {1, 0, 0}, LineEnd::crlf, "h\r\nx"},
      {"a\r\nb\nz\n", 4, {1, 2, 0}, LineEnd::lf, "a\nb\nz\n"},
      {"a\r\nb\nz\r\nd\r\n", 4, {3, 1, 0}, LineEnd::crlf, "a\r\nb\r\nz\r\nd\r\n"},
      {"a\r\nb\rz\r\n", 2, {2, 0, 1}, LineEnd::crlf, "a\r\nb\r\nz\r\n"},
      {"abz", 1, {0, 0, 0}, LineEnd::lf, "abz"},
      {"a\rb\nz\rd", 2, {0, 1, 2}, LineEnd::cr, "a\rb\rz\rd"},
      // The lone CRs are counted too now; LF still wins, as it is tested first.
      {"a\n\nb\rz\rd", 3, {0, 2, 2}, LineEnd::lf, "a\n\nb\nz\nd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.raw)));
    const LineEndCounts counts = count_line_ends(c.raw);
    EXPECT_EQ(count_lines(c.raw), c.raw_line_count);
    EXPECT_EQ(counts, c.counts);
    // The choice takes the raw line count as well as the counts; "a\r\nb\nz\n" has 2 lone LFs out
    // of 4 raw lines and so goes to LF.
    const LineEnd decision = choose_line_end(counts, count_lines(c.raw));
    EXPECT_EQ(decision, c.decision);
    EXPECT_EQ(normalised(c.raw, decision), c.normalised);
  }
}

TEST(LineEndingsTest, NormalisingNeverMergesOrSplitsLines) {
  // Line ends 10000 and 5000 bytes apart check that normalising keeps them right with long runs of
  // plain bytes in between.
  const std::string far_apart = "a\n" + std::string(10000, 'x') + "\r" + std::string(5000, 'y') + "\r\n";
  struct Case {
    const char* name;
    std::string raw;
    LineEnd target;
    std::string expected;
  };
  const Case cases[] = {
      {"two lone LFs become two CRs", "a\n\nb", LineEnd::cr, "a\r\rb"},
      {"an LF first becomes a CR", "\nab\rc", LineEnd::cr, "\rab\rc"},
      {"CR CR LF becomes two LFs", "x\r\r\ny", LineEnd::lf, "x\n\ny"},
      {"line ends up to the very end become CR LF", "a\nb\nc\rd\n", LineEnd::crlf, "a\r\nb\r\nc\r\nd\r\n"},
      {"a CR last is lone, to CR LF", "a\r\nb\r", LineEnd::crlf, "a\r\nb\r\n"},
      {"a CR last is lone, to LF", "a\r\nb\r", LineEnd::lf, "a\nb\n"},
      {"LF CR is two line ends", "a\n\rb", LineEnd::crlf, "a\r\n\r\nb"},
      {"only line ends", "\r\n\n\r\r", LineEnd::lf, "\n\n\n\n"},
      {"a CR LF pair stays one line end", "\r\n", LineEnd::cr, "\r"},
      {"empty content", "", LineEnd::crlf, ""},
      {"line ends thousands of bytes apart", far_apart, LineEnd::crlf,
       "a\r\n" + std::string(10000, 'x') + "\r\n" + std::string(5000, 'y') + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(normalised(c.raw, c.target), c.expected);
  }
}

TEST(LineEndingsTest, CountLinesCountsLfBytesPlusOneUnlessTheEndIsCrLf) {
  struct Case {
    const char* bytes;
    std::int64_t expected;
  };
  // "\n\r\n" holds two LF bytes and ends in CR LF, so it counts 2 + 0 = 2 lines.
  const Case cases[] = {
      {"a\nb\n", 3}, {"a\r\nb\r\n", 2}, {"a", 1}, {"\n", 2}, {"\r\n", 1},
      {"", 1},       {"a\rb\rc", 1},    {"a\r", 1}, {"\n\r\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(count_lines(c.bytes), c.expected);
  }
}

TEST(LineEndingsTest, ExactLineCountOmitsTheLineAfterAFinalSeparator) {
  struct Case {
    const char* content;
    std::int64_t separators;
    std::int64_t expected;
  };
  // The separators plus one, less one when a line end closes the content: "a\rb\rc" with 2 gives
  // 3, and "a\rb\r" with 2 gives 2.
  const Case cases[] = {
      {"", 0, 1},       {"a", 0, 1},        {"a\nb", 1, 2},       {"a\nb\n", 2, 2},
      {"a\rb\rc", 2, 3}, {"a\rb\r", 2, 2},  {"a\r\nb\r\n", 2, 2}, {"\n", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.content)));
    EXPECT_EQ(exact_line_count(c.content, c.separators), c.expected);
  }
}

TEST(LineEndingsTest, ChoosesTheMajorityOrElseTheLargestCount) {
  struct Case {
    const char* name;
    LineEndCounts counts;
    std::int64_t raw_line_count;
    LineEnd expected;
  };
  // A majority means more than half of raw_line_count: 1000001 of 2000001 wins for LF though CR
  // counts more, while 1 of 2 does not.
  const Case cases[] = {
      {"exactly half does not win", {1, 0, 0}, 2, LineEnd::crlf},
      {"half of the CRs does not win against more CR LF", {2, 0, 2}, 4, LineEnd::crlf},
      {"just over half wins", {0, 1000001, 1000002}, 2000001, LineEnd::lf},
      {"CR LF is tested before LF", {3, 3, 0}, 4, LineEnd::crlf},
      {"LF is tested before CR", {0, 3, 3}, 4, LineEnd::lf},
      {"CR majority", {1, 0, 5}, 2, LineEnd::cr},
      {"tie of all three goes to CR LF", {1, 1, 1}, 10, LineEnd::crlf},
      {"tie of CR and LF goes to CR", {0, 2, 2}, 10, LineEnd::cr},
      {"largest count LF", {1, 2, 1}, 10, LineEnd::lf},
      {"no line ends at all", {0, 0, 0}, 1, LineEnd::lf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(choose_line_end(c.counts, c.raw_line_count), c.expected);
  }
}

TEST(LineEndingsTest, CounterAgreesWithAByteLoopWhateverTheSlices) {
  // Sizes cross the 16-byte blocks and the 255-block sums of the fast scan.
  const std::size_t sizes[] = {0, 1, 15, 16, 17, 33, 255 * 16 - 1, 255 * 16 + 1, 3 * 255 * 16 + 29};
  for (unsigned seed = 1; seed <= 4; ++seed) {
    std::mt19937 generator(seed);
    for (const std::size_t size : sizes) {
      const std::string bytes = random_line_content(generator, size);
      SCOPED_TRACE(testing::Message() << "seed " << seed << ", size " << size);
      LineEndCounter counter;
      // Slices of 0 to 70 bytes, zero-length included, so CRs and pairs fall on slice borders.
      std::uniform_int_distribution<std::size_t> slice_length(0, 70);
      for (std::size_t offset = 0; offset < bytes.size();) {
        const std::size_t length = std::min(slice_length(generator), bytes.size() - offset);
        counter.feed(std::string_view(bytes).substr(offset, length));
        offset += length;
      }
      EXPECT_EQ(counter.finish(), count_byte_by_byte(bytes));
      const std::int64_t lf_bytes = std::count(bytes.begin(), bytes.end(), '\n');
      EXPECT_EQ(counter.lf_bytes(), lf_bytes);
      // The raw line count follows the same rule as count_lines: LF bytes plus one unless the
      // bytes end in CR LF.
      EXPECT_EQ(counter.raw_line_count(), lf_bytes + (bytes.ends_with("\r\n") ? 0 : 1));
      EXPECT_EQ(count_line_ends(bytes), count_byte_by_byte(bytes));
    }
  }
}

TEST(LineEndingsTest, CounterDecidesACrAtTheEndOfASliceByTheNextSlice) {
  struct Case {
    const char* name;
    std::vector<std::string> slices;
    LineEndCounts expected;
    std::int64_t expected_raw_line_count;
  };
  // A CR at the end of a slice is held until the next non-empty slice or finish; "lone LF last"
  // has 2 LF bytes and no final pair, so 3 raw lines.
  const Case cases[] = {
      {"pair across slices", {"a\r", "\nb"}, {1, 0, 0}, 2},
      {"pair across a whole block", {std::string(31, 'a') + "\r", "\n" + std::string(31, 'a')}, {1, 0, 0}, 2},
      {"CR before a letter", {"a\r", "b"}, {0, 0, 1}, 1},
      {"CR last of all", {"a\r\n", "b\r"}, {1, 0, 1}, 2},
      {"empty slice between", {"a\r", "", "\n"}, {1, 0, 0}, 1},
      {"final pair split, then an empty slice", {"a\r", "\n", ""}, {1, 0, 0}, 1},
      {"lone LF last", {"a\r\n", "\n"}, {1, 1, 0}, 3},
      // Each lane of the fast scan counts in 8 bits; runs this long would wrap it.
      {"long run of LFs", {std::string(255 * 16 * 3, '\n')}, {0, 255 * 16 * 3, 0}, 255 * 16 * 3 + 1},
      {"long run of pairs", {repeated("\r\n", 255 * 16)}, {255 * 16, 0, 0}, 255 * 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineEndCounter counter;
    for (const std::string& slice : c.slices) counter.feed(slice);
    EXPECT_EQ(counter.finish(), c.expected);
    EXPECT_EQ(counter.raw_line_count(), c.expected_raw_line_count);
  }
}

// The content cut at every separator, a final one starting no further line.
std::vector<std::string> split_at(std::string_view content, std::string_view separator) {
  // The do-while gives one empty part for empty content, and stopping when from reaches the end
  // keeps a final separator from adding an empty part: "a\r\nb\r\n" gives {"a", "b"}.
  std::vector<std::string> parts;
  std::size_t from = 0;
  do {
    const std::size_t hit = content.find(separator, from);
    parts.emplace_back(content.substr(from, hit == std::string_view::npos ? std::string_view::npos : hit - from));
    if (hit == std::string_view::npos) break;
    from = hit + separator.size();
  } while (from < content.size());
  return parts;
}

TEST(LineEndingsTest, NormalisedLinesAreTheRawLines) {
  // 200 seeded contents of 0 to 300 bytes, each normalised to all three kinds.
  for (unsigned seed = 1; seed <= 200; ++seed) {
    std::mt19937 generator(seed);
    const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 300)(generator);
    const std::string raw = random_line_content(generator, size);
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", raw " << testing::PrintToString(raw));
    const LineEndCounts counts = count_line_ends(raw);
    const std::vector<std::string> raw_lines = lines_of_raw(raw);
    // After normalising, every line end must be of the target kind, with the raw total of line
    // ends unchanged.
    const struct {
      LineEnd target;
      LineEndCounts only_that_kind;
    } targets[] = {
        {LineEnd::crlf, {counts.total(), 0, 0}},
        {LineEnd::lf, {0, counts.total(), 0}},
        {LineEnd::cr, {0, 0, counts.total()}},
    };
    for (const auto& [target, only_that_kind] : targets) {
      SCOPED_TRACE(name_of(target));
      const ByteBuffer content(normalised(raw, target));
      EXPECT_EQ(split_at(content.view(), separator_of(target)), raw_lines);
      // Taking the raw total as the separator count must give back the number of raw lines.
      EXPECT_EQ(exact_line_count(content.view(), counts.total()), static_cast<std::int64_t>(raw_lines.size()));
      EXPECT_EQ(count_line_ends(content.view()), only_that_kind);
    }
  }
}

TEST(LineEndingsTest, LargeContentIsNormalisedWithPausesForTheCaller) {
  // Long enough for the pass to pause more than once, and with line ends of both
  // kinds throughout, so that both passes move nearly every byte.
  std::mt19937 generator(7);
  std::string raw;
  std::string as_crlf;
  std::string as_lf;
  // 17 MiB of lines of up to 120 bytes, about 60% ending in CR LF, with the expected output for
  // each target built alongside.
  while (raw.size() < (std::size_t{17} << 20)) {
    const std::string line(std::uniform_int_distribution<std::size_t>(0, 120)(generator), 'x');
    raw += line + (std::bernoulli_distribution(0.6)(generator) ? "\r\n" : "\n");
    as_crlf += line + "\r\n";
    as_lf += line + "\n";
  }
  const struct {
    LineEnd target;
    const std::string& expected;
  } targets[] = {{LineEnd::crlf, as_crlf}, {LineEnd::lf, as_lf}};
  for (const auto& [target, expected] : targets) {
    SCOPED_TRACE(name_of(target));
    ByteBuffer content(raw);
    int pauses = 0;
    ASSERT_EQ(normalise_line_ends(content, target, count_line_ends(raw), [&pauses] { ++pauses; }), BufferStatus::ok);
    // At least two pauses show that the pass hands control back during a long run rather than only
    // once at the end.
    EXPECT_GE(pauses, 2);
    EXPECT_TRUE(content.view() == expected);
  }
}

}  // namespace
}  // namespace tarnlow
