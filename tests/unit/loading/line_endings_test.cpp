/*
 * Checks the analysis of line ends against fixed examples and against the byte-loop reference.
 * count_line_ends and count_lines tally a whole content, choose_line_end picks a kind from those
 * tallies and the raw line count, and separator_of gives that kind's bytes. LineEndCounter is fed
 * the same content in random slices, including empty ones, and must end with the reference's
 * counts, LF bytes and raw line count however the slices fall. Two counters fed the two parts of a
 * content and joined with then must equal a count of the whole.
 */
#include "loading/line_endings.h"

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "shared/line_cut_reference.h"
#include "shared/line_end_counting.h"

namespace tarnlow {
namespace {

// Gives the name printed for a kind; the final return is reached only by a value outside the three
// enumerators.
const char* name_of(LineEnd kind) {
  switch (kind) {
    case LineEnd::crlf: return "CR LF";
    case LineEnd::lf: return "LF";
    case LineEnd::cr: return "CR";
  }
  return "?";
}

}  // namespace

// Lets failures print kinds and counts readably.
void PrintTo(LineEnd kind, std::ostream* out) { *out << name_of(kind); }
// These overloads sit in tarnlow itself, not the unnamed namespace, so googletest's
// argument-dependent lookup finds them for this namespace's types.
void PrintTo(const LineEndCounts& counts, std::ostream* out) {
  *out << "{crlf " << counts.crlf << ", lone lf " << counts.lone_lf << ", lone cr " << counts.lone_cr << "}";
}

namespace {

// Each of the size bytes is drawn independently; besides CR, LF and letters, a NUL and a byte
// above 0x7F appear as content.
std::string random_line_content(std::mt19937& generator, std::size_t size) {
  // Mostly line ends, so that runs such as CR CR LF and LF LF turn up often.
  static constexpr char kAlphabet[] = {'\r', '\n', '\r', '\n', 'a', 'z', '\0', '\xd6'};
  // The brace-initialised array has no terminating NUL, so sizeof minus one is the last index, 7.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 1);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = kAlphabet[pick(generator)];
  return bytes;
}

// Builds the long runs of CR LF below; zero or fewer times gives an empty string.
std::string repeated(std::string_view bytes, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += bytes;
  return result;
}

TEST(LineEndingsTest, AnalysesTheTenExampleContents) {
  struct Case {
    const char* raw;
    std::int64_t raw_line_count;
    LineEndCounts counts;
    LineEnd decision;
    const char* separator;
  };
  // Counts are written {crlf, lone lf, lone cr}. For "a\r\nb\nz\n": three LF bytes and no CR LF at
  // the end make 4 lines; neither 1 pair nor 2 lone LFs is more than half of 4, so the largest
  // count, LF, is chosen.
  const Case cases[] = {
      {"a\r\nb\r\n", 2, {2, 0, 0}, LineEnd::crlf, "\r\n"},
      {"a\nb\n", 3, {0, 2, 0}, LineEnd::lf, "\n"},
      {"a\rb\rz", 1, {0, 0, 2}, LineEnd::cr, "\r"},
      {"h\r\nx", 2, {1, 0, 0}, LineEnd::crlf, "\r\n"},
      {"a\r\nb\nz\n", 4, {1, 2, 0}, LineEnd::lf, "\n"},
      {"a\r\nb\nz\r\nd\r\n", 4, {3, 1, 0}, LineEnd::crlf, "\r\n"},
      {"a\r\nb\rz\r\n", 2, {2, 0, 1}, LineEnd::crlf, "\r\n"},
      {"abz", 1, {0, 0, 0}, LineEnd::lf, "\n"},
      {"a\rb\nz\rd", 2, {0, 1, 2}, LineEnd::cr, "\r"},
      // The lone CRs are counted too; LF still wins, as it is tested first.
      {"a\n\nb\rz\rd", 3, {0, 2, 2}, LineEnd::lf, "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.raw)));
    const LineEndCounts counts = count_line_ends(c.raw);
    EXPECT_EQ(count_lines(c.raw), c.raw_line_count);
    EXPECT_EQ(counts, c.counts);
    // The raw line count comes from count_lines, so a majority is measured against lines, not
    // against the number of line ends.
    const LineEnd decision = choose_line_end(counts, count_lines(c.raw));
    EXPECT_EQ(decision, c.decision);
    EXPECT_EQ(separator_of(decision), c.separator);
  }
}

// A CR LF at the very end adds no line, so "a\r\nb\r\n" has 2 while "a\nb\n" has 3; a lone CR
// never adds one, so "a\rb\rc" counts 1, and the empty content counts 1.
TEST(LineEndingsTest, CountLinesCountsLfBytesPlusOneUnlessTheEndIsCrLf) {
  struct Case {
    const char* bytes;
    std::int64_t expected;
  };
  // clang-format off
  const Case cases[] = {
      {"a\nb\n", 3}, {"a\r\nb\r\n", 2}, {"a", 1}, {"\n", 2}, {"\r\n", 1},
      {"", 1},       {"a\rb\rc", 1},    {"a\r", 1}, {"\n\r\n", 2},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(count_lines(c.bytes), c.expected);
  }
}

// A kind wins outright when its count is more than half the raw line count, tested in the order CR
// LF, LF, CR; otherwise the largest count is taken, with ties settled as the case names say. In
// "just over half wins", LF (1000001, twice which is 2000002) and CR both exceed half of 2000001,
// and LF is tested first.
TEST(LineEndingsTest, ChoosesTheMajorityOrElseTheLargestCount) {
  struct Case {
    const char* name;
    LineEndCounts counts;
    std::int64_t raw_line_count;
    LineEnd expected;
  };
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
      // Lengths run from 0 to 70, so empty slices are fed and slices fall both inside and across
      // 16-byte blocks.
      std::uniform_int_distribution<std::size_t> slice_length(0, 70);
      // An empty slice leaves the offset where it is; the loop ends once nonzero lengths cover the
      // content, and an empty content feeds nothing.
      for (std::size_t offset = 0; offset < bytes.size();) {
        const std::size_t length = std::min(slice_length(generator), bytes.size() - offset);
        counter.feed(std::string_view(bytes).substr(offset, length));
        offset += length;
      }
      // The sliced counter must match the reference on the whole content, so a CR last in one
      // slice has to be settled by the first byte of a later one.
      EXPECT_EQ(counter.counts(), reference::line_end_counts(bytes));
      EXPECT_EQ(counter.lf_bytes(), reference::lf_bytes(bytes));
      EXPECT_EQ(counter.raw_line_count(), reference::raw_line_count(bytes));
      EXPECT_EQ(count_line_ends(bytes), reference::line_end_counts(bytes));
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
  // In "empty slice between" the CR waits through the empty slice and pairs with the LF; one LF
  // byte with a pair at the end gives 1 line, and the trailing empty slice of the next case must
  // keep that pair-at-the-end outcome.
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
    EXPECT_EQ(counter.counts(), c.expected);
    EXPECT_EQ(counter.raw_line_count(), c.expected_raw_line_count);
  }
}

TEST(LineEndingsTest, ThenTakesInTheCountsOfTheContentThatFollows) {
  for (unsigned seed = 1; seed <= 30; ++seed) {
    std::mt19937 generator(seed);
    const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 80)(generator);
    const std::string bytes = random_line_content(generator, size);
    const LineEndCounts whole = count_line_ends(bytes);
    // Every cut from 0 to the size is tried, so either part may be empty.
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
      // The content is never cut between the CR and the LF of a pair.
      if (cut > 0 && cut < bytes.size() && bytes[cut - 1] == '\r' && bytes[cut] == '\n') continue;
      SCOPED_TRACE(testing::Message() << "seed " << seed << ", cut at " << cut << " of "
                                      << testing::PrintToString(bytes));
      LineEndCounter first;
      LineEndCounter later;
      first.feed(std::string_view(bytes).substr(0, cut));
      later.feed(std::string_view(bytes).substr(cut));
      // Joins later's tallies onto first; the result must equal a count of the uncut content.
      first.then(later);
      EXPECT_EQ(first.counts(), whole);
      // Each pair and each lone LF holds exactly one LF byte, so their sum is the LF byte count.
      EXPECT_EQ(first.lf_bytes(), whole.crlf + whole.lone_lf);
      EXPECT_EQ(first.raw_line_count(), count_lines(bytes));
    }
  }

  // The merged counter goes on where the later one stopped: a CR last in it pairs
  // with an LF fed afterwards.
  LineEndCounter first;
  LineEndCounter later;
  first.feed("a\n");
  later.feed("b\r");
  first.then(later);
  first.feed("\n");
  // The content fed in all is "a\nb\r\n": one lone LF and one pair, and two LF bytes with a pair
  // last give 2 lines.
  EXPECT_EQ(first.counts(), (LineEndCounts{1, 1, 0}));
  EXPECT_EQ(first.raw_line_count(), 2);
}

}  // namespace
}  // namespace tarnlow
