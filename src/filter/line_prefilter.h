#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <re2/filtered_re2.h>

#include "base/encoding_code.h"
#include "filter/byte_search.h"
#include "filter/filter_condition.h"

namespace tarnlow {

// Rules out, from a line's bytes alone, lines whose fields cannot pass a text
// condition, so that only the few lines left are split and decoded: a field
// equal to or holding the value holds its bytes, and one a regular expression
// matches holds the literal strings RE2 finds the expression needs (in one of the
// ways its alternatives allow). RE2 hands those strings out lowercased: a string
// is sought as the document's bytes only in its longest run of characters that
// stand for themselves (caseless ones; with case matched, ASCII letters too, in
// the line with its ASCII letters lowered), and only where its characters have
// one byte form there. One per thread.
class LinePrefilter {
 public:
  LinePrefilter(const FilterCondition& condition, EncodingCode encoding);

  // False only for a line that no field of can pass. In a line with double quotes
  // a field's text is its bytes without the quotes that go (a doubled one may
  // stand for one): what holds no quote is sought in the line with all its quotes
  // taken out, and what holds one rules no such line out.
  bool may_pass(std::string_view line);

 private:
  bool holds_what_is_needed(std::string_view line);
  void note_quotes_in_needles();

  // A string sought, as the document's bytes (with ASCII letters lowered when it
  // is sought in the line read so), and the string of RE2's tree it stands for.
  struct Needle {
    std::string bytes;
    AsciiCase line_case = AsciiCase::as_is;
    int atom = 0;
  };
  bool found(const Needle& needle, std::string_view line);
  bool found_across_quotes(const Needle& needle, std::string_view line);

  std::vector<Needle> needles_;
  // With a regular expression: RE2's tree of the strings it needs, and the
  // strings without a needle, which count as found in every line.
  std::unique_ptr<re2::FilteredRE2> tree_;
  std::vector<int> unsought_atoms_;
  std::vector<int> potentials_;
  // What the tree says of each set of needles found (a bit a needle), asked once:
  // the same few sets come back line after line.
  enum class Verdict : std::uint8_t { unknown, passes, fails };
  static constexpr std::size_t kNeedlesWithVerdicts = 12;
  std::vector<Verdict> tree_verdicts_;
  bool rules_out_lines_ = false;
  bool needles_hold_quotes_ = false;
  std::string stretch_;  // bytes of a line around its quotes, without them
};

}  // namespace tarnlow
