#pragma once

#include <cstdint>

namespace tarnlow {

// These read the document being loaded (loading_records) from its header line on.

// The "[ID]" column and one column per header field, sized by the field's length.
void build_columns();
// Data rows 1 to 20 (fewer in a shorter file), under the table claim the caller
// holds; false as soon as the claim is lost (see dispatch_and_keep_table).
bool fill_first_page(std::uint64_t claim);
// The header's fields as the field list's items, the first one selected.
void fill_field_list();

}  // namespace tarnlow
