#include "filter/line_prefilter.h"

#include <string.h>

#include <algorithm>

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
    if (value && !value->empty()) needles_.push_back(*value);
    rules_out_lines_ = !needles_.empty();
    return;
  }
  tree_ = std::make_unique<re2::FilteredRE2>();
  int id = 0;
  if (tree_->Add(condition.test.value(), pattern_options(condition), &id) != RE2::NoError) return;
  std::vector<std::string> atoms;
  tree_->Compile(&atoms);
  for (std::size_t atom = 0; atom < atoms.size(); ++atom) {
    const std::string_view run = longest_caseless_run(atoms[atom]);
    const std::optional<std::string> bytes = run.empty() ? std::nullopt : file_bytes_of_text(run, encoding);
    if (bytes && !bytes->empty()) {
      needles_.push_back(*bytes);
      needle_atoms_.push_back(static_cast<int>(atom));
    } else {
      unsought_atoms_.push_back(static_cast<int>(atom));
    }
  }
  // The tree only ands and ors its strings: when it passes with none of the
  // needles found, it passes with any of them found too.
  tree_->AllPotentials(unsought_atoms_, &potentials_);
  rules_out_lines_ = potentials_.empty();
}

bool LinePrefilter::may_pass(std::string_view line) {
  return !rules_out_lines_ || holds_what_is_needed(line) || line.find('"') != std::string_view::npos;
}

bool LinePrefilter::holds_what_is_needed(std::string_view line) {
  if (tree_ == nullptr) return holds(line, needles_.front());
  found_atoms_ = unsought_atoms_;
  for (std::size_t i = 0; i < needles_.size(); ++i) {
    if (holds(line, needles_[i])) found_atoms_.push_back(needle_atoms_[i]);
  }
  if (found_atoms_.size() == unsought_atoms_.size()) return false;
  std::sort(found_atoms_.begin(), found_atoms_.end());
  tree_->AllPotentials(found_atoms_, &potentials_);
  return !potentials_.empty();
}

}  // namespace tarnlow
