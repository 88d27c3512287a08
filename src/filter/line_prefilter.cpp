#include "filter/line_prefilter.h"

#include <algorithm>
#include <utility>

#include "filter/byte_search.h"
#include "filter/caseless_characters.h"
#include "filter/file_bytes_of_text.h"
#include "filter/text_pattern.h"

namespace tarnlow {

LinePrefilter::LinePrefilter(const FilterCondition& condition, EncodingCode encoding) {
  if (!is_text_operator(condition.test.op())) return;
  if (!tests_with_pattern(condition)) {
    const std::optional<std::string> value = file_bytes_of_text(condition.test.value(), encoding);
    if (value && !value->empty()) needles_.push_back({.bytes = *value});
    rules_out_lines_ = !needles_.empty();
    note_quotes_in_needles();
    return;
  }
  tree_ = std::make_unique<re2::FilteredRE2>();
  int id = 0;
  if (tree_->Add(condition.test.value(), pattern_options(condition), &id) != RE2::NoError) return;
  std::vector<std::string> atoms;
  tree_->Compile(&atoms);
  // "(?i)" in the expression ignores case whatever the box says.
  const LoweredLetters letters =
      condition.letter_case == LetterCase::matched && condition.test.value().find("(?") == std::string::npos
          ? LoweredLetters::with_ascii_letters
          : LoweredLetters::caseless_only;
  for (std::size_t atom = 0; atom < atoms.size(); ++atom) {
    const std::string_view run = longest_run_standing_for_itself(atoms[atom], letters);
    const std::optional<std::string> bytes = run.empty() ? std::nullopt : file_bytes_of_text(run, encoding);
    if (!bytes || bytes->empty()) {
      unsought_atoms_.push_back(static_cast<int>(atom));
      continue;
    }
    // A run with letters is sought in the line with its ASCII letters lowered, and
    // so are its own bytes (code page 936 has such bytes inside characters too):
    // lowered alike, every find in the line is still found.
    if (run.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string_view::npos) {
      needles_.push_back(
          {.bytes = ascii_lowered(*bytes), .line_case = AsciiCase::lowered, .atom = static_cast<int>(atom)});
    } else {
      needles_.push_back({.bytes = *bytes, .line_case = AsciiCase::as_is, .atom = static_cast<int>(atom)});
    }
  }
  // The tree only ands and ors its strings: when it passes with none of the
  // needles found, it passes with any of them found too.
  tree_->AllPotentials(unsought_atoms_, &potentials_);
  rules_out_lines_ = potentials_.empty();
  if (needles_.size() <= kNeedlesWithVerdicts)
    tree_verdicts_.assign(std::size_t{1} << needles_.size(), Verdict::unknown);
  note_quotes_in_needles();
}

void LinePrefilter::note_quotes_in_needles() {
  needles_hold_quotes_ = std::any_of(needles_.begin(), needles_.end(),
                                     [](const Needle& needle) { return needle.bytes.find('"') != std::string::npos; });
}

bool LinePrefilter::may_pass(std::string_view line) {
  if (!rules_out_lines_) return true;
  if (needles_hold_quotes_ && line.find('"') != std::string_view::npos) return true;
  return holds_what_is_needed(line);
}

bool LinePrefilter::found(const Needle& needle, std::string_view line) {
  bool holds_quote = false;
  if (holds_bytes(line, needle.bytes, needle.line_case, holds_quote)) return true;
  return holds_quote && found_across_quotes(needle, line);
}

namespace {

// Where, going back from `end`, the line holds `count` bytes other than quotes
// (or where it begins, when it holds fewer).
std::size_t back_over_unquoted(std::string_view line, std::size_t end, std::size_t count) {
  std::size_t at = end;
  for (; at > 0 && count > 0; --at) {
    if (line[at - 1] != '"') --count;
  }
  return at;
}

// Where, going on from `begin`, the line has held `count` bytes other than quotes
// (or where it ends, when it holds fewer).
std::size_t on_over_unquoted(std::string_view line, std::size_t begin, std::size_t count) {
  std::size_t at = begin;
  for (; at < line.size() && count > 0; ++at) {
    if (line[at] != '"') --count;
  }
  return at;
}

}  // namespace

// A needle without quotes that the line with its quotes taken out holds, but the
// line does not, lies across the place of a run of quotes, at most its size less
// one byte to either side: only those stretches are read without their quotes.
// Stretches that touch are read as one, so that no byte is read twice.
bool LinePrefilter::found_across_quotes(const Needle& needle, std::string_view line) {
  const std::size_t reach = needle.bytes.size() - 1;
  if (reach == 0) return false;
  stretch_.clear();
  std::size_t taken_up_to = 0;  // where the bytes already in stretch_ end in the line
  for (std::size_t quote = line.find('"'); quote != std::string_view::npos;) {
    const std::size_t after_quotes = line.find_first_not_of('"', quote);
    if (after_quotes == std::string_view::npos) break;
    const std::size_t begin = back_over_unquoted(line, quote, reach);
    if (begin > taken_up_to) {
      if (holds_bytes(stretch_, needle.bytes, needle.line_case)) return true;
      stretch_.clear();
      taken_up_to = begin;
    }
    const std::size_t end = on_over_unquoted(line, after_quotes, reach);
    for (std::size_t at = taken_up_to; at < end; ++at) {
      if (line[at] != '"') stretch_.push_back(line[at]);
    }
    taken_up_to = end;
    quote = line.find('"', after_quotes);
  }
  return holds_bytes(stretch_, needle.bytes, needle.line_case);
}

bool LinePrefilter::holds_what_is_needed(std::string_view line) {
  if (tree_ == nullptr) return found(needles_.front(), line);
  std::size_t found_needles = 0;  // a bit for each needle found
  for (std::size_t i = 0; i < needles_.size(); ++i) {
    if (found(needles_[i], line)) found_needles |= std::size_t{1} << i;
  }
  if (found_needles == 0) return false;
  if (found_needles < tree_verdicts_.size() && tree_verdicts_[found_needles] != Verdict::unknown) {
    return tree_verdicts_[found_needles] == Verdict::passes;
  }
  std::vector<int> found_atoms = unsought_atoms_;
  for (std::size_t i = 0; i < needles_.size(); ++i) {
    if ((found_needles >> i & 1) != 0) found_atoms.push_back(needles_[i].atom);
  }
  std::sort(found_atoms.begin(), found_atoms.end());
  tree_->AllPotentials(found_atoms, &potentials_);
  const bool passes = !potentials_.empty();
  if (found_needles < tree_verdicts_.size()) tree_verdicts_[found_needles] = passes ? Verdict::passes : Verdict::fails;
  return passes;
}

}  // namespace tarnlow
