#pragma once

#include <cstdint>

#include "base/document_file.h"
#include "base/huge_array.h"
#include "filter/filter_condition.h"

namespace tarnlow {

// One pass of the filter over the data rows of the loaded document (the one
// all_lines holds, also after a preview-only load): every row, or only the rows
// given (the numbers of an earlier result, in order). Appends each row that
// passes the condition to the table, in that order, under its row number, and
// keeps filter_progress up to date. Lines with fewer fields than the chosen one do
// not match. The window thread and a helper thread share the work in chunks of
// lines; the window thread alone touches the table and dispatches events.
// Ends early, giving the reason, when a read of the file fails or the result finds
// no memory (out_of_memory; the rows found so far stay in the table).
FileReadStatus run_filter_pass(const FilterCondition& condition, const HugeArray<std::int64_t>* rows = nullptr);

}  // namespace tarnlow
