#pragma once

namespace tarnlow {

// A click on the header of a table column: the rows the table stands for (the
// whole document's pages, or the filter's result) sort by that column ascending;
// a second click sorts them descending, a third puts them back in file order.
// The sort runs off the window thread; a click on a header meanwhile stops it and
// takes its place. "[ID]" does not sort.
void click_column_header(int column);

// After a filter: its result sorts as the rows on view were sorted before.
void keep_sort_for_new_result();

}  // namespace tarnlow
