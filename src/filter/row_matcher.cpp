#include "filter/row_matcher.h"

#include "base/text_conversion.h"
#include "base/field_splitter.h"

namespace tarnlow {

std::optional<std::string_view> field_of_unquoted_text(std::string_view text, std::int64_t k) {
  std::optional<std::string_view> found;
  std::int64_t field = 0;
  for_each_unquoted_field(text, [&](std::string_view piece) {
    if (++field < k) return true;
    found = piece;
    return false;
  });
  return found;
}

namespace {

// Where a chosen field's bytes go, run by run, as a walk over a line hands them
// out: as they are, or converted from UTF-8.
enum class Runs { kept, converted_from_utf8 };

// A field's bytes gathered from a walk over a text with quotes; the walk stops
// right after the field. Each run (the bytes between two quotes or cuts) is
// converted on its own: joined first, the pieces of an ill-formed sequence that a
// quote stood in could read as one character.
struct ChosenFieldSink {
  std::int64_t wanted;
  std::int64_t current;
  Runs runs;
  std::string& field;
  void append(std::string_view bytes) {
    if (current != wanted) return;
    if (runs == Runs::converted_from_utf8) {
      append_utf8_as_ansi(bytes, field);
    } else {
      field.append(bytes);
    }
  }
  bool next_field() { return ++current <= wanted; }
  void restart() {
    field.clear();
    current = 1;
  }
};

// The two characters that code page 936 holds as a single byte from 0x80 up
// (U+20AC and U+F8F5): after one of them the conversion's character starts differ
// from the UTF-8 text's.
bool has_single_high_byte_character(std::string_view utf8) {
  return utf8.find("\xe2\x82\xac") != std::string_view::npos || utf8.find("\xef\xa3\xb5") != std::string_view::npos;
}

// A line's UTF-8 bytes and its display text hold the same characters, except where
// the conversion wrote '?' for what it could not hold. So a text test in UTF-8
// answers as the test of the display text does when the value holds no '?' and
// comes back unchanged from UTF-8 (it is text of the code page), provided that the
// character starts agree (see has_single_high_byte_character) and that the field's
// bytes are one run of the line: pieces joined across a quote could read as one
// character where the display text has two '?'.
std::optional<std::string> value_for_utf8_fields(const FieldTest& test) {
  if (test.op() != FilterOperator::equals && test.op() != FilterOperator::contains) return std::nullopt;
  if (test.value().find('?') != std::string::npos) return std::nullopt;
  std::string utf8 = ansi_to_utf8(test.value());
  if (utf8_to_ansi(utf8) != test.value()) return std::nullopt;
  return utf8;
}

}  // namespace

RowMatcher::RowMatcher(const FieldTest& test, int field_index, EncodingCode encoding)
    : test_(test),
      field_number_(field_index + 1),
      utf8_(encoding == EncodingCode::utf8),
      utf8_value_(utf8_ ? value_for_utf8_fields(test) : std::nullopt) {}

std::optional<std::string_view> RowMatcher::chosen_field(std::string_view text, CharacterRule rule) {
  const Runs runs = rule == CharacterRule::utf8_without_single_high_bytes ? Runs::converted_from_utf8 : Runs::kept;
  if (text.find('"') == std::string_view::npos) {
    const std::optional<std::string_view> field = field_of_unquoted_text(text, field_number_);
    if (!field || runs == Runs::kept) return field;
    field_.clear();
    append_utf8_as_ansi(*field, field_);
    return std::string_view(field_);
  }
  field_.clear();
  ChosenFieldSink sink{field_number_, 1, runs, field_};
  walk_quoted_fields(text, sink, rule);
  if (sink.current < field_number_) return std::nullopt;
  return std::string_view(field_);
}

bool RowMatcher::passes_in_utf8(std::string_view field) const {
  return test_.op() == FilterOperator::equals ? field == *utf8_value_
                                              : field.find(*utf8_value_) != std::string_view::npos;
}

bool RowMatcher::matches(std::string_view line_bytes) {
  if (field_number_ < 1) return false;
  const std::string_view text = text_before_nul(line_bytes);
  if (!utf8_) {
    const std::optional<std::string_view> field = chosen_field(text, CharacterRule::code_page_936);
    return field && test_.passes(*field);
  }
  // The chosen field converted alone is what converting the whole line and then
  // cutting out the field gives, since every cut and every quote is an ASCII byte.
  // Where the character starts of the two texts may differ, the whole line is
  // converted first.
  if (has_single_high_byte_character(text)) {
    converted_.clear();
    append_utf8_as_ansi(text, converted_);
    const std::optional<std::string_view> field = chosen_field(converted_, CharacterRule::code_page_936);
    return field && test_.passes(*field);
  }
  if (utf8_value_) {
    // Fields that end before the first quote are cut as in a text without quotes.
    const std::size_t quote = text.find('"');
    const std::string_view unquoted = text.substr(0, quote);
    const std::optional<std::string_view> field = field_of_unquoted_text(unquoted, field_number_);
    if (quote == std::string_view::npos) return field && passes_in_utf8(*field);
    if (field && field->data() + field->size() < unquoted.data() + unquoted.size()) return passes_in_utf8(*field);
  }
  const std::optional<std::string_view> field = chosen_field(text, CharacterRule::utf8_without_single_high_bytes);
  return field && test_.passes(*field);
}

}  // namespace tarnlow
