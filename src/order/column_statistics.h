#pragma once

#include <atomic>

#include "base/document_file.h"
#include "order/column_rows.h"
#include "ui/column_statistics_report.h"

namespace tarnlow {

enum class StatisticsOutcome { done, stopped, out_of_memory, unreadable };

struct StatisticsResult {
  StatisticsOutcome outcome = StatisticsOutcome::done;
  FileReadStatus read_status = FileReadStatus::ok;  // why, when unreadable
  ColumnStatisticsReport report;                    // when done; its column and title are the caller's
};

// The figures of column `column` of the rows (see ColumnStatisticsReport), on two
// threads, keeping `percent` (0 to 100) up to date and ending early once `stop`
// is set. Sums are exact; a sum too large for 38 digits shows as kSumOverflowText.
//
// Each thread keeps a 64-bit hash of each non-empty value of its half with the
// value's row, twelve bytes a row, and the hashes are then counted part by part
// of their top bits, each part in a table small enough for the processor's
// cache. Two values that share a hash (about one chance in three hundred
// thousand for ten million distinct values) count as one. The ten most frequent
// values are known by their counts and first rows, and their texts are read from
// those rows.
StatisticsResult column_statistics(const ColumnRows& rows, int column, const std::atomic<bool>& stop,
                                   std::atomic<int>& percent);

}  // namespace tarnlow
