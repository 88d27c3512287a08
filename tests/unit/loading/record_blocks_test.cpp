/*
 * Tests read_blocks, which advances RecordRun states over buffers of content, against the
 * reference record reader. read_together drives one or several runs over the same content in
 * buffers of a chosen length, then finishes each run: a run left in a quoted field is read again
 * from that field's opening quote, the last record's field count is tallied, and a start lying at
 * the content's end is dropped. The record starts and field-count tally that result must equal the
 * reference's for every format, whatever the buffer length and whether a run reads alone or beside
 * the others.
 */
#include "loading/record_blocks.h"

#include <algorithm>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "shared/record_reference.h"

namespace tarnlow {
namespace {

using namespace std::literals;

// What the reference finds: where records start, and a tally of the records of
// more than one field by their separators outside quotes.
struct Expected {
  std::vector<std::uint64_t> starts;
  FieldCountTally tally;
};

Expected expected_reading(std::string_view content, const RecordFormat& format) {
  // The same pairs flag goes to both reference calls, so the starts and the tally come from one
  // placement of separators.
  const bool pairs = separator_needs_character_check(format);
  Expected expected{reference::read_records(content, format.separator, pairs).starts, {}};
  std::vector<std::uint64_t> unclosed;
  // This second reference pass reports each record with its count of separators outside quotes; a
  // record with n separators has n + 1 fields.
  reference::detail::read(
      content, 0, content.size(), reference::detail::separator_places(content, format.separator, pairs),
      format.separator.size(), unclosed, [&](const std::vector<std::string>&, std::size_t, std::size_t separators) {
        expected.tally.add(static_cast<std::int64_t>(separators) + 1);
      });
  return expected;
}

// Tallies count as the same when subtracting each from the other leaves no records in either
// remainder's mode.
bool same_tallies(const FieldCountTally& one, const FieldCountTally& other) {
  FieldCountTally difference = one;
  difference.subtract(other);
  FieldCountTally reverse = other;
  reverse.subtract(one);
  return difference.mode().records == 0 && reverse.mode().records == 0;
}

// The runs of several formats read the content together, in buffers of `length`
// bytes with the few bytes after each, as the scan reads a file's slices. A run
// whose quoted field never closes reads on from that field's quote, as the scan
// has it do.
std::vector<std::unique_ptr<RecordRun>> read_together(std::string_view content, std::span<const RecordFormat> formats,
                                                      std::size_t length) {
  // Each run's index starts with offset 0, the first record's start, so an empty content still
  // yields one start.
  std::vector<std::unique_ptr<RecordRun>> runs;
  for (const RecordFormat& format : formats) {
    runs.push_back(std::make_unique<RecordRun>(format));
    runs.back()->starts = std::make_unique<RecordIndex>();
    EXPECT_EQ(runs.back()->starts->push_back(0), BufferStatus::ok);
  }
  const auto read_from = [&](std::uint64_t from, const std::vector<RecordRun*>& reading) {
    bool trail_first = false;
    // Buffers follow one another from from; the last one may be shorter than length.
    for (std::uint64_t offset = from; offset < content.size(); offset += length) {
      const std::size_t size = std::min<std::size_t>(length, content.size() - offset);
      // substr clamps at the content's end, so the last buffer carries fewer than four extra
      // bytes, or none.
      const std::string_view bytes = content.substr(offset, size + 4);
      read_blocks({.bytes = bytes, .size = size, .offset = offset, .trail_first = trail_first}, reading);
      // The flag for the next buffer is computed from this buffer, its size and its own flag; each
      // read begins with false.
      trail_first = is_second_byte(bytes, size, trail_first);
    }
  };
  std::vector<RecordRun*> all;
  for (const auto& run : runs) all.push_back(run.get());
  read_from(0, all);
  for (RecordRun* run : all) {
    // A run still in a quoted field is reset to unquoted with no read-ahead and read again alone
    // from its last opening quote; the loop repeats while that read also ends quoted.
    while (run->state == FieldState::quoted) {
      run->state = FieldState::unquoted;
      run->read_ahead = 0;
      read_from(*run->last_opening_quote, {run});
    }
    // The last record's field count goes into the tally once all reading is over.
    run->tally.add(run->fields);
    // A start equal to the content's size follows a final line end and begins no record, so it is
    // dropped, unless it is the only start.
    if (run->starts->size() > 1 && (*run->starts)[run->starts->size() - 1] == content.size()) run->starts->pop_back();
  }
  return runs;
}

std::vector<std::uint64_t> offsets_in(const RecordIndex& index) {
  std::vector<std::uint64_t> offsets;
  for (std::int64_t k = 0; k < index.size(); ++k) offsets.push_back(index[k]);
  return offsets;
}

// clang-format off
const RecordFormat kFormats[] = {
    {",", CharacterRule::utf8},            {"\t", CharacterRule::utf8},
    {";", CharacterRule::code_page_936},   {"|", CharacterRule::utf8},
    {"|", CharacterRule::code_page_936},   {"\xa3\xac", CharacterRule::code_page_936},  // ， in GBK
};
// clang-format on

TEST(ReadBlocks, FindsTheRecordsOfThePlainRuleInBuffersOfAnyLength) {
  // 東 (96 7C) and 亅 (81 7C) in GBK end in "|"; 中 in UTF-8 is E4 B8 AD.
  // clang-format off
  static const std::string_view kPieces[] = {
      "a", "b", ",", ",", "\"", "\"", "\"\"", "\r", "\n", "\r\n", "|", ";", "\t", " ",
      "\x96\x7c", "\x81\x7c", "\xd6", "\xa3\xac", "\xe4\xb8\xad", "\0"sv};
  // clang-format on
  std::mt19937 random(5);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  for (int round = 0; round < 3000; ++round) {
    std::string content;
    // Every tenth round joins up to 599 pieces, the others up to 59.
    const int pieces = static_cast<int>(random() % (round % 10 == 0 ? 600 : 60));
    for (int n = 0; n < pieces; ++n) content += kPieces[piece(random)];
    // Lengths of 1 to 150 bytes let pairs such as CR LF, a doubled quote and the two-byte GBK
    // characters fall across buffer edges.
    const std::size_t length = 1 + random() % 150;
    for (const RecordFormat& format : kFormats) {
      // The format is read alone, as a span of one run.
      const auto runs = read_together(content, std::span(&format, 1), length);
      const Expected expected = expected_reading(content, format);
      ASSERT_EQ(offsets_in(*runs.front()->starts), expected.starts)
          << ::testing::PrintToString(content) << " read with " << ::testing::PrintToString(format.separator)
          << " in buffers of " << length;
      ASSERT_TRUE(same_tallies(runs.front()->tally, expected.tally)) << ::testing::PrintToString(content);
    }
  }
}

TEST(ReadBlocks, RunsOfSeveralSeparatorsReadTogetherAsAlone) {
  const std::string content = "a,b;c|d\t\"e,f\"\n\"g|h\";i\r\n\x96\x7c|\x81\x7c,\"j\nk\",l\r\"m;n\"\t\"o\"\"p\"\n"s;
  // Every buffer length from 1 up to the whole content, with all six formats read together.
  for (std::size_t length = 1; length <= content.size(); ++length) {
    const auto together = read_together(content, kFormats, length);
    for (std::size_t k = 0; k < std::size(kFormats); ++k) {
      SCOPED_TRACE(::testing::PrintToString(kFormats[k].separator) + " in buffers of " + std::to_string(length));
      const Expected expected = expected_reading(content, kFormats[k]);
      EXPECT_EQ(offsets_in(*together[k]->starts), expected.starts);
      EXPECT_TRUE(same_tallies(together[k]->tally, expected.tally));
    }
  }
}

TEST(ReadBlocks, SaysWhetherTheBufferHeldAQuote) {
  RecordRun run(RecordFormat{",", CharacterRule::utf8});
  RecordRun* const runs[] = {&run};
  // The first buffer holds no quote; the second, given offset 8 as if it followed, holds one.
  EXPECT_FALSE(read_blocks({.bytes = "a,b\nc,d\n", .size = 8, .offset = 0}, runs));
  EXPECT_TRUE(read_blocks({.bytes = "\"a\"\n", .size = 4, .offset = 8}, runs));
}

}  // namespace
}  // namespace tarnlow
