/*
 * Builds RE2 patterns from filter conditions and runs them on UTF-8 display text. pattern_options
 * turns the condition's syntax and letter case into RE2 settings. pattern_error compiles a
 * throwaway pattern only to read its error. TextPattern keeps one compiled pattern, which serves
 * both the pass test and the search for every match.
 */
#include "filter/text_pattern.h"

#include "base/text_conversion.h"

namespace tarnlow {

RE2::Options pattern_options(const FilterCondition& condition) {
  RE2::Options options;
  options.set_encoding(RE2::Options::EncodingUTF8);
  options.set_literal(condition.syntax == ValueSyntax::plain_text);
  options.set_case_sensitive(condition.letter_case == LetterCase::matched);
  // A rejected value is reported to the user, not to standard error.
  options.set_log_errors(false);
  return options;
}

std::optional<std::string> pattern_error(const FilterCondition& condition) {
  // Only a regular expression on a text operator is checked; for anything else no error is
  // reported.
  if (condition.syntax != ValueSyntax::regular_expression || !is_text_operator(condition.test.op())) {
    return std::nullopt;
  }
  const TextPattern pattern(condition);
  if (pattern.error().empty()) return std::nullopt;
  return pattern.error();
}

TextPattern::TextPattern(const FilterCondition& condition)
    : whole_text_(condition.test.op() == FilterOperator::equals),
      re2_(condition.test.value(), pattern_options(condition)) {}

bool TextPattern::passes(std::string_view text) const {
  const re2::StringPiece piece(text.data(), text.size());
  return whole_text_ ? RE2::FullMatch(piece, re2_) : RE2::PartialMatch(piece, re2_);
}

void TextPattern::find_all(std::string_view text, std::vector<ByteRange>& ranges) const {
  const re2::StringPiece piece(text.data(), text.size());
  re2::StringPiece match;
  std::size_t from = 0;
  // from may equal text.size(), so an empty match at the very end is still tried, and the branch
  // below then ends the loop.
  while (from <= text.size() && re2_.Match(piece, from, text.size(), RE2::UNANCHORED, &match, 1)) {
    const auto begin = static_cast<std::size_t>(match.data() - text.data());
    const std::size_t end = begin + match.size();
    if (end > begin) {
      ranges.push_back({begin, end});
      // A non-empty match resumes at its end, so matches never overlap: "aa" in "aaaa" yields
      // [0,2) and [2,4).
      from = end;
    } else if (begin < text.size()) {
      // An empty match shows nothing: the search goes on after the character there.
      const char* next = text.data() + begin;
      // Stepping past the whole character keeps the next search on a character boundary; in UTF-8
      // an empty match before a three-byte character at byte 3 resumes at byte 6.
      next_code_point(next, text.data() + text.size());
      from = static_cast<std::size_t>(next - text.data());
    } else {
      break;
    }
  }
}

}  // namespace tarnlow
