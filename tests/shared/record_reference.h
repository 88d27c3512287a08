#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnlow::reference {

// The quote rule read plainly, one byte at a time, as a textbook CSV reader does:
// a field that begins with a double quote is quoted; inside it "" is one quote,
// and the separator and line breaks are its value's; the quote that closes it is
// followed by the separator, a line end or the end, and if by anything else, the
// rest up to the separator is kept as it stands. Any other field is kept as it
// stands. A line end (CR LF, LF, a lone CR) outside quotes ends the record; one
// last of all starts no further record. A quoted field still open at the end is
// read again from its quote, as if the quote were any other byte.
//
// The separator is one character as bytes; with `pairs_bytes` (code page 936 and a
// separator that can be a second byte) it counts only where a character starts,
// characters being paired up from the first byte: a byte from 0x80 up takes the
// byte after it. Quotes, CR and LF always count.
struct Reading {
  std::vector<std::uint64_t> starts;
  // Where each quote that opened a field that never closed stands.
  std::vector<std::uint64_t> unclosed_quotes;
};

namespace detail {

inline std::vector<bool> separator_places(std::string_view content, std::string_view separator, bool pairs_bytes,
                                          std::size_t first = 0) {
  std::vector<bool> starts_character(content.size() + 1, true);
  if (pairs_bytes) {
    for (std::size_t i = first; i < content.size(); ++i) {
      if (static_cast<unsigned char>(content[i]) >= 0x80 && i + 1 < content.size()) starts_character[++i] = false;
    }
  }
  std::vector<bool> places(content.size(), false);
  for (std::size_t i = 0; i < content.size(); ++i) {
    places[i] = starts_character[i] && content.substr(i, separator.size()) == separator;
  }
  return places;
}

enum class State { field_start, in_field, in_quotes, quote_in_quotes };

// The machine over content[from, end), from a record's start; `record` receives
// each record's values, the offset just past it and the number of separators
// outside quotes it holds.
template <typename Record>
void read(std::string_view content, std::size_t from, std::size_t end, const std::vector<bool>& separator_at,
          std::size_t separator_size, std::vector<std::uint64_t>& unclosed, Record record) {
  std::vector<std::string> values;
  std::string value;
  State state = State::field_start;
  bool began = false;  // a byte of the record has been read
  // Where the quoted field that is open began, and the record's values before it.
  std::size_t quote_at = 0;
  std::vector<std::string> values_before_quote;
  std::size_t separators = 0;
  std::size_t separators_before_quote = 0;
  std::size_t i = from;
  const auto end_record = [&](std::size_t next) {
    if (!(state == State::field_start && !values.empty())) values.push_back(value);
    record(values, next, separators);
    separators = 0;
    values.clear();
    value.clear();
    state = State::field_start;
    began = false;
  };
  while (true) {
    if (i >= end) {
      if (state == State::in_quotes) {
        unclosed.push_back(quote_at);
        values = values_before_quote;
        separators = separators_before_quote;
        value = "\"";
        state = State::in_field;
        i = quote_at + 1;
        continue;
      }
      if (began) end_record(end);
      return;
    }
    const char c = content[i];
    const bool next_is_lf = i + 1 < content.size() && content[i + 1] == '\n';
    const bool line_end = c == '\n' || (c == '\r' && !next_is_lf);
    const bool cr_before_lf = c == '\r' && next_is_lf;
    const bool separator = separator_at[i];
    began = true;
    switch (state) {
      case State::in_quotes:
        if (c == '"') {
          state = State::quote_in_quotes;
        } else {
          value += c;
        }
        ++i;
        continue;
      case State::quote_in_quotes:
        if (c == '"') {
          value += c;
          state = State::in_quotes;
          ++i;
          continue;
        }
        state = State::in_field;
        break;
      case State::field_start:
        if (c == '"') {
          quote_at = i;
          values_before_quote = values;
          separators_before_quote = separators;
          state = State::in_quotes;
          ++i;
          continue;
        }
        break;
      case State::in_field: break;
    }
    // Outside quotes.
    if (separator) {
      ++separators;
      values.push_back(value);
      value.clear();
      state = State::field_start;
      i += separator_size;
    } else if (line_end) {
      end_record(i + 1);
      ++i;
    } else if (cr_before_lf) {
      if (state == State::field_start && !values.empty()) {
        // A separator just before the line end: nothing follows it.
      } else {
        state = State::in_field;
      }
      ++i;
    } else {
      value += c;
      state = State::in_field;
      ++i;
    }
  }
}

}  // namespace detail

// Where the records of a content start, the first at `first` (past a byte-order
// mark): an empty content is one empty record.
inline Reading read_records(std::string_view content, std::string_view separator, bool pairs_bytes,
                            std::uint64_t first = 0) {
  Reading reading;
  reading.starts.push_back(first);
  const std::vector<bool> separator_at = detail::separator_places(content, separator, pairs_bytes, first);
  detail::read(content, first, content.size(), separator_at, separator.size(), reading.unclosed_quotes,
               [&](const std::vector<std::string>&, std::size_t next, std::size_t) {
                 if (next < content.size()) reading.starts.push_back(next);
               });
  return reading;
}

// The values of one record's bytes (without its line end), read up to its first
// NUL byte. Should what is left hold a line end outside quotes (the NUL cut a
// quoted field short), the values are those of the first record it holds.
inline std::vector<std::string> record_values(std::string_view record, std::string_view separator, bool pairs_bytes) {
  record = record.substr(0, record.find('\0'));
  const std::vector<bool> separator_at = detail::separator_places(record, separator, pairs_bytes);
  std::vector<std::vector<std::string>> records;
  std::vector<std::uint64_t> unclosed;
  detail::read(record, 0, record.size(), separator_at, separator.size(), unclosed,
               [&](const std::vector<std::string>& read, std::size_t, std::size_t) { records.push_back(read); });
  return records.empty() ? std::vector<std::string>{""} : records.front();
}

}  // namespace tarnlow::reference
