#pragma once

#include "base/document_file.h"
#include "filter/filter_operators.h"

namespace tarnlow {

// One pass of the filter over every data row of the loaded document (the one
// all_lines holds, also after a preview-only load): appends each row whose chosen
// field passes the test to the table, in file order, under its row number, and
// keeps filter_progress up to date. Lines with fewer fields than the chosen one do
// not match. The window thread and a helper thread share the work in chunks of
// lines; the window thread alone touches the table and dispatches events.
// Ends early, giving the reason, when a read of the file fails or the result finds
// no memory (out_of_memory; the rows found so far stay in the table).
FileReadStatus run_filter_pass(const FieldTest& test, int field_index);

}  // namespace tarnlow
