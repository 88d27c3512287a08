#include "filter/line_prefilter.h"

#include <string.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "filter/caseless_characters.h"
#include "filter/file_bytes_of_text.h"
#include "filter/text_pattern.h"

namespace tarnlow {
namespace {

bool holds(std::string_view line, const std::string& needle) {
  return memmem(line.data(), line.size(), needle.data(), needle.size()) != nullptr;
}

}  // namespace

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
    Needle needle{.bytes = *bytes, .in_lowered_line = false, .atom = static_cast<int>(atom)};
    if (run.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string_view::npos) {
      needle.in_lowered_line = true;
      needle.bytes.clear();
      append_ascii_lowered(*bytes, needle.bytes);
    }
    needles_.push_back(std::move(needle));
  }
  // The tree only ands and ors its strings: when it passes with none of the
  // needles found, it passes with any of them found too.
  tree_->AllPotentials(unsought_atoms_, &potentials_);
  rules_out_lines_ = potentials_.empty();
  note_quotes_in_needles();
}

void LinePrefilter::note_quotes_in_needles() {
  needles_hold_quotes_ = std::any_of(needles_.begin(), needles_.end(),
                                     [](const Needle& needle) { return needle.bytes.find('"') != std::string::npos; });
}

bool LinePrefilter::may_pass(std::string_view line) {
  if (!rules_out_lines_) return true;
  line_lowered_ = false;
  if (line.find('"') == std::string_view::npos) return holds_what_is_needed(line);
  if (needles_hold_quotes_) return true;
  unquoted_line_.clear();
  std::remove_copy(line.begin(), line.end(), std::back_inserter(unquoted_line_), '"');
  return holds_what_is_needed(unquoted_line_);
}

bool LinePrefilter::found(const Needle& needle, std::string_view line) {
  if (!needle.in_lowered_line) return holds(line, needle.bytes);
  if (!line_lowered_) {
    lowered_line_.clear();
    append_ascii_lowered(line, lowered_line_);
    line_lowered_ = true;
  }
  return holds(lowered_line_, needle.bytes);
}

bool LinePrefilter::holds_what_is_needed(std::string_view line) {
  if (tree_ == nullptr) return found(needles_.front(), line);
  found_atoms_ = unsought_atoms_;
  for (const Needle& needle : needles_) {
    if (found(needle, line)) found_atoms_.push_back(needle.atom);
  }
  if (found_atoms_.size() == unsought_atoms_.size()) return false;
  std::sort(found_atoms_.begin(), found_atoms_.end());
  tree_->AllPotentials(found_atoms_, &potentials_);
  return !potentials_.empty();
}

}  // namespace tarnlow
