#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarnlow {

// What "列统计" found in a column of the rows the table stands for. Values are
// display text; empty values are those of nothing but blanks.
struct ColumnStatisticsReport {
  int column = 0;
  std::string title;
  std::int64_t rows = 0;
  std::int64_t empty = 0;
  // Distinct non-empty values.
  std::int64_t distinct = 0;
  // Values that read as numbers as bills write them.
  std::int64_t numbers = 0;
  // Nothing when no value reads as a number. The sum, the least and the greatest
  // have the most decimals among the numbers, the mean two more.
  std::optional<std::string> sum;
  std::optional<std::string> mean;
  std::optional<std::string> minimum;
  std::optional<std::string> maximum;
  // Of the non-empty values, in characters; the first of equal length.
  std::string shortest;
  std::string longest;
  // The ten most frequent non-empty values and how often each occurs, the most
  // frequent first and values as frequent in the order they first occur.
  std::vector<std::pair<std::string, std::int64_t>> top;
};

// The report as the window shows it and the user copies it: a figure a line.
std::string statistics_text(const ColumnStatisticsReport& report);

}  // namespace tarnlow
