// Line ends on any content, held against a plain cut one byte at a time: the
// counter fed in slices, and two counters merged as the two halves of a large file
// are, count what the cut counts, and the line end chosen from the counts is the
// one the plain rule chooses. (Where records start is the record reader's target.)
//
// Input: one byte that sets the slice length, then the content.

#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "loading/line_endings.h"
#include "shared/line_cut_reference.h"

namespace {

using tarnlow::LineEndCounts;

tarnlow::LineEndCounter counted_in_slices(std::string_view content, std::size_t slice) {
  tarnlow::LineEndCounter counter;
  for (std::size_t offset = 0; offset < content.size(); offset += slice) counter.feed(content.substr(offset, slice));
  return counter;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t slice = 1 + data[0] % 64;
  const std::string_view content(reinterpret_cast<const char*>(data) + 1, size - 1);

  const LineEndCounts expected_counts = tarnlow::reference::line_end_counts(content);
  const std::int64_t lf_bytes = tarnlow::reference::lf_bytes(content);
  const std::int64_t raw_line_count = tarnlow::reference::raw_line_count(content);

  const tarnlow::LineEndCounter counter = counted_in_slices(content, slice);
  FUZZ_CHECK(counter.counts() == expected_counts);
  FUZZ_CHECK(counter.lf_bytes() == lf_bytes);
  FUZZ_CHECK(counter.raw_line_count() == raw_line_count);
  FUZZ_CHECK(tarnlow::choose_line_end(counter.counts(), counter.raw_line_count()) ==
             tarnlow::reference::chosen_line_end(expected_counts, raw_line_count));

  // A cut near the middle, moved past an LF that completes a CR LF, as the scan
  // of a large file cuts.
  std::size_t cut = content.size() / 2;
  if (cut > 0 && cut < content.size() && content[cut - 1] == '\r' && content[cut] == '\n') ++cut;
  tarnlow::LineEndCounter merged = counted_in_slices(content.substr(0, cut), slice);
  merged.then(counted_in_slices(content.substr(cut), slice));
  FUZZ_CHECK(merged.counts() == expected_counts);
  FUZZ_CHECK(merged.raw_line_count() == raw_line_count);

  return 0;
}
