#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/record_index.h"

namespace tarnlow {

// Records where each line of a content starts while the content arrives in
// consecutive slices. Every line end ends exactly one line, whatever its kind:
// after an LF, and after a CR that no LF follows, a new line starts. A line end
// that is the last byte of the content starts no further line.
class LineStartCollector {
 public:
  // The first slice fed begins at `slice_offset`. The content's first line starts
  // at `first_line` (past a byte-order mark); nothing when the slices continue a
  // content that another collector began.
  LineStartCollector(RecordIndex& starts, std::uint64_t slice_offset, std::optional<std::uint64_t> first_line);

  // `lone_crs` says whether the slice may hold a CR that no LF follows (the line-end
  // count knows); without one, every line end of the slice ends at an LF.
  enum class LoneCrs { none, maybe };
  [[nodiscard]] BufferStatus feed(std::string_view slice, LoneCrs lone_crs = LoneCrs::maybe);
  // Once every slice has been fed; `more_follows` when the content goes on beyond
  // what was fed (another collector takes it from there).
  [[nodiscard]] BufferStatus finish(bool more_follows);

 private:
  BufferStatus record(std::uint64_t start);

  RecordIndex& starts_;
  std::uint64_t offset_;
  // A CR ended the previous slice: an LF first in this one makes them one line end.
  bool pending_cr_ = false;
  // The last byte fed was an LF, so a line start was recorded at the very end.
  bool ends_with_lf_ = false;
  bool out_of_memory_ = false;
};

}  // namespace tarnlow
