#pragma once

#include <optional>

#include "order/column_rows.h"

namespace tarnlow {

// The rows the table stands for: the filter's result when it holds one, else
// every data row of the loaded document. Nothing when there is no memory to note
// a result's rows.
std::optional<ColumnRows> rows_on_view();

}  // namespace tarnlow
