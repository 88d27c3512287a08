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
// Distinct values are counted by a 64-bit hash of each, in one table of hashes
// and counts (twelve bytes a slot, a slot for each row and some room), which both
// threads fill at once; only the slots used take memory. Two values that share a
// hash (about one chance in a million for ten million distinct values) count as
// one. The ten most frequent are found from the counts, and their texts and first
// rows by reading the rows again from the first until all are met.
StatisticsResult column_statistics(const ColumnRows& rows, int column, const std::atomic<bool>& stop,
                                   std::atomic<int>& percent);

}  // namespace tarnlow
