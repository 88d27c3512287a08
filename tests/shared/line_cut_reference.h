#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "loading/line_endings.h"

namespace tarnlow::reference {

// The three kinds of line end, counted one byte at a time the way they are
// defined: a CR LF pair, an LF whose byte before is not CR, a CR whose byte after
// is not LF.
inline LineEndCounts line_end_counts(std::string_view content) {
  LineEndCounts counts;
  for (std::size_t i = 0; i < content.size(); ++i) {
    if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n') {
      ++counts.crlf;
      ++i;
    } else if (content[i] == '\r') {
      ++counts.lone_cr;
    } else if (content[i] == '\n') {
      ++counts.lone_lf;
    }
  }
  return counts;
}

// The LF bytes of a content.
inline std::int64_t lf_bytes(std::string_view content) {
  std::int64_t count = 0;
  for (const char byte : content) count += byte == '\n';
  return count;
}

// The raw line count the line-end decision divides by: the LF bytes, plus one
// unless the content ends with CR LF.
inline std::int64_t raw_line_count(std::string_view content) {
  return lf_bytes(content) + (content.ends_with("\r\n") ? 0 : 1);
}

// The line end a document is given, decided the way the rule reads: the first
// kind, in the order CR LF, LF, CR, whose share of the raw lines is more than one
// half by over 1e-7; else the kind with the most line ends, ties going to the one
// first in the order CR LF, CR, LF; LF when there are none.
inline LineEnd chosen_line_end(const LineEndCounts& counts, std::int64_t raw_line_count) {
  struct Kind {
    LineEnd kind;
    std::int64_t count;
  };
  const Kind majority_order[] = {
      {LineEnd::crlf, counts.crlf}, {LineEnd::lf, counts.lone_lf}, {LineEnd::cr, counts.lone_cr}};
  for (const Kind& k : majority_order) {
    if (static_cast<double>(k.count) / static_cast<double>(raw_line_count) - 0.5 > 1e-7) return k.kind;
  }
  if (counts.total() == 0) return LineEnd::lf;
  const Kind tie_order[] = {{LineEnd::crlf, counts.crlf}, {LineEnd::cr, counts.lone_cr}, {LineEnd::lf, counts.lone_lf}};
  Kind most = tie_order[0];
  for (const Kind& k : tie_order) {
    if (k.count > most.count) most = k;
  }
  return most.kind;
}

// Where the lines of a content start, cut the plain way, one byte at a time: CR
// LF, a lone LF and a lone CR each end exactly one line; a line end that is the
// last byte of all starts no further line, and an empty content is one empty
// line. The first line starts at `first_line` (past a byte-order mark).
inline std::vector<std::uint64_t> line_starts(std::string_view content, std::uint64_t first_line = 0) {
  std::vector<std::uint64_t> starts{first_line};
  for (std::size_t i = first_line; i < content.size(); ++i) {
    const bool lone_cr = content[i] == '\r' && (i + 1 == content.size() || content[i + 1] != '\n');
    const bool ends_line = content[i] == '\n' || lone_cr;
    if (ends_line && i + 1 < content.size()) starts.push_back(i + 1);
  }
  return starts;
}

// The lines themselves, without their line ends, cut by the same rule.
inline std::vector<std::string> lines(std::string_view content, std::uint64_t first_line = 0) {
  std::vector<std::string> result(1);
  for (std::size_t i = first_line; i < content.size(); ++i) {
    if (content[i] != '\r' && content[i] != '\n') {
      result.back().push_back(content[i]);
      continue;
    }
    if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
    if (i + 1 < content.size()) result.emplace_back();
  }
  return result;
}

}  // namespace tarnlow::reference
