#pragma once

#include <cstdint>
#include <string_view>

namespace tarnlow {

// The three kinds of line end. A CR that is the last byte of the content is a
// lone CR: nothing follows it.
struct LineEndCounts {
  std::int64_t crlf = 0;
  std::int64_t lone_lf = 0;
  std::int64_t lone_cr = 0;

  std::int64_t total() const { return crlf + lone_lf + lone_cr; }
  friend bool operator==(const LineEndCounts&, const LineEndCounts&) = default;
};

enum class LineEnd { crlf, lf, cr };

inline constexpr double MAJORITY_RATIO = 0.5;

// Counts the line ends of a content that arrives in consecutive slices, so that a
// file can be counted while it is read. A CR at the end of one slice is decided by
// the first byte of the next.
class LineEndCounter {
 public:
  void feed(std::string_view slice);
  // The counts of the slices fed so far.
  LineEndCounts counts() const;
  // Takes in the counts of the content that follows this one's, which must not
  // begin with an LF right after a CR of this one.
  void then(const LineEndCounter& later);
  std::int64_t lf_bytes() const { return lf_bytes_; }
  // The number of LF bytes fed, plus one unless they end with CR LF: the raw count
  // that the majority ratios divide by (an empty content counts 1).
  std::int64_t raw_line_count() const { return lf_bytes_ + (ends_with_crlf_ ? 0 : 1); }

 private:
  // Every CR LF pair holds one of the CR and LF bytes, so the lone kinds follow
  // from these three totals.
  std::int64_t lf_bytes_ = 0;
  std::int64_t cr_bytes_ = 0;
  std::int64_t crlf_pairs_ = 0;
  // The last byte fed was a CR, so an LF first in the next slice completes a pair.
  bool pending_cr_ = false;
  bool ends_with_crlf_ = false;
  bool fed_ = false;
};

// The majority rule: a kind wins when its count divided by the raw line count
// exceeds one half by more than 1e-7, tested in the order CR LF, LF, CR; with no
// majority the largest count wins, ties going to CR LF, then CR, then LF; LF when
// there are no line ends at all.
LineEnd choose_line_end(const LineEndCounts& counts, std::int64_t raw_line_count);

std::string_view separator_of(LineEnd kind);

}  // namespace tarnlow
