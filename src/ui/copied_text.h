#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "ui/cell_selection.h"
#include "ui/table_store.h"

namespace tarnlow {

// The selected cells as spreadsheets paste them: each row that holds a selected
// cell, top to bottom, as its selected cells from left to right joined by TAB, and
// the rows joined by LF. A cell that holds a TAB or a line end, or starts with a
// double quote, is put between double quotes with its own double quotes doubled,
// so that it pastes as one cell. Ranges may overlap; a cell counts once.
std::string copied_text(const TableStore& table, std::span<const CellRange> selection);

}  // namespace tarnlow
