#pragma once

// The quote rule, as the writers of CSV files mean it (RFC 4180, read as leniently
// as Python's csv module reads it):
// - A field that begins with a double quote is quoted: inside it a doubled quote
//   is one quote, and the separator and line breaks are part of the value. It ends
//   at the quote that is followed by the separator, a line end or the end of the
//   bytes; a quote followed by anything else closes the quoting, and the rest up
//   to the separator is kept as it stands, quotes included.
// - A field that does not begin with a quote is taken as it stands.
// - A line end (CR LF, LF or a lone CR) outside quotes ends the record.
// A quoted field that is still open when the bytes end is a writer's mistake; the
// walk only says so (FieldState::quoted), and its callers read that field again
// as if its quote protected nothing.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/record_format.h"

namespace tarnlow {

// Where a walk through a document's bytes stands between two bytes.
enum class FieldState : unsigned char {
  field_start,      // at a record's first field, or just after a separator
  unquoted,         // in a field taken as it stands
  quoted,           // in a quoted field, past its opening quote
  quote_in_quoted,  // just after a quote in a quoted field: the next byte tells
};

// Tells where the separator of a format stands in a document's bytes.
class SeparatorFinder {
 public:
  explicit SeparatorFinder(const RecordFormat& format);

  std::size_t size() const { return separator_.size(); }
  char first_byte() const { return separator_.front(); }
  // Whether a byte equal to the separator's first one may be a character's second.
  bool checks_characters() const { return checks_characters_; }
  // Whether the separator stands at `at`. `trail_first` says that bytes[0] is the
  // second byte of a character whose first byte came before `bytes`.
  bool at(std::string_view bytes, std::size_t at, bool trail_first) const;

 private:
  std::string separator_;
  bool checks_characters_;
};

// Whether the byte at `at` is the second byte of a code page 936 character: the run
// of bytes from 0x80 up just before it, back to a byte below 0x80, has an odd
// length. `trail_first` as for SeparatorFinder::at.
bool is_second_byte(std::string_view bytes, std::size_t at, bool trail_first);

// The first separator byte, CR or LF at or after `from` and before `end`; `end` when
// there is none.
std::size_t find_separator_or_line_end(std::string_view bytes, std::size_t from, std::size_t end, char separator);

// Walks bytes[from, end) from `state`, telling `sink` what it finds:
//   sink.value(run)        bytes of the current field's value, in order;
//   sink.field_end(at)     the separator at `at` ended the field; the next starts;
//   sink.record_end(next)  a line end ended the record; the next one starts at `next`;
//   sink.opened(at)        a quoted field opened with the quote at `at`.
// The bytes after `end` are only looked at: whether an LF follows a CR, whether a
// separator of several bytes goes on. Answers where the walk stopped: `end`, or
// beyond it when a separator that began before `end` goes on past it.
template <typename Sink>
std::size_t walk_fields(std::string_view bytes, std::size_t from, std::size_t end, FieldState& state,
                        const SeparatorFinder& separator, bool trail_first, Sink& sink) {
  std::size_t p = from;
  std::size_t run = from;  // where the value bytes not yet handed over begin
  // A CR just before an LF is part of the line end, not of the value.
  const auto value_before_line_end = [&](std::size_t line_end) {
    const std::size_t value_end = line_end > run && bytes[line_end - 1] == '\r' ? line_end - 1 : line_end;
    sink.value(bytes.substr(run, value_end - run));
  };
  // The separator or line end at p outside quotes; false for any other byte.
  const auto ends_field_or_record = [&](std::size_t at, std::size_t& next) {
    const char c = bytes[at];
    if (c == '\n' || (c == '\r' && (at + 1 >= bytes.size() || bytes[at + 1] != '\n'))) {
      value_before_line_end(at);
      sink.record_end(at + 1);
      next = at + 1;
      return true;
    }
    if (c != '\r' && c == separator.first_byte() && separator.at(bytes, at, trail_first)) {
      sink.value(bytes.substr(run, at - run));
      sink.field_end(at);
      next = at + separator.size();
      return true;
    }
    return false;
  };
  while (p < end) {
    switch (state) {
      case FieldState::quoted: {
        const void* quote = std::char_traits<char>::find(bytes.data() + p, end - p, '"');
        if (quote == nullptr) {
          sink.value(bytes.substr(run, end - run));
          return end;
        }
        const auto at = static_cast<std::size_t>(static_cast<const char*>(quote) - bytes.data());
        sink.value(bytes.substr(run, at - run));
        state = FieldState::quote_in_quoted;
        p = at + 1;
        run = p;
        break;
      }
      case FieldState::quote_in_quoted:
        if (bytes[p] == '"') {
          // A doubled quote: the second one is the value's.
          state = FieldState::quoted;
          run = p;
          ++p;
          break;
        }
        state = FieldState::unquoted;
        if (ends_field_or_record(p, p)) {
          state = FieldState::field_start;
          run = p;
        }
        break;
      case FieldState::field_start:
        if (bytes[p] == '"') {
          sink.opened(p);
          state = FieldState::quoted;
          run = ++p;
          break;
        }
        state = FieldState::unquoted;
        run = p;
        [[fallthrough]];
      case FieldState::unquoted: {
        if (separator.size() == 1 && !separator.checks_characters()) {
          p = find_separator_or_line_end(bytes, p, end, separator.first_byte());
          if (p == end) break;
          if (ends_field_or_record(p, p)) {
            state = FieldState::field_start;
            run = p;
          } else {
            ++p;  // a CR before an LF
          }
          break;
        }
        // Byte by byte, where a separator is looked for only at the start of a
        // character; a line end is one wherever it stands.
        bool second_byte = separator.checks_characters() && is_second_byte(bytes, p, trail_first);
        for (; p < end; ++p) {
          const auto c = static_cast<unsigned char>(bytes[p]);
          const bool candidate =
              c == '\n' || c == '\r' || (!second_byte && c == static_cast<unsigned char>(separator.first_byte()));
          std::size_t next = p;
          if (candidate && ends_field_or_record(p, next)) {
            p = next;
            state = FieldState::field_start;
            run = p;
            break;
          }
          second_byte = separator.checks_characters() && !second_byte && c >= 0x80;
        }
        break;
      }
    }
  }
  if (run < end) sink.value(bytes.substr(run, end - run));
  return p;
}

}  // namespace tarnlow
