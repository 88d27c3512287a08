#pragma once

#include <string_view>

namespace tarnlow {

// Writes the page box: the number of the page on view, or nothing.
void show_in_page_box(std::string_view text);

// Counts the pages of data rows and writes the totals label.
void update_page_label();

// Whether the table holds a filter's result rather than a page of the loaded
// document: the filter empties the page box, and every page writes its number.
bool filter_result_on_view();

// Puts the number of the page on view back into the page box, over what the user
// typed there.
void restore_page_box();

}  // namespace tarnlow
