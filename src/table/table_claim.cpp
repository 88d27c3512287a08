#include "table/table_claim.h"

#include "base/document_state.h"
#include "ui/window_operations.h"

namespace tarnlow {

std::uint64_t claim_table() { return ++document().table_generation; }

bool dispatch_and_keep_table(std::uint64_t claim) {
  process_pending_events();
  return document().table_generation == claim;
}

void empty_table() {
  claim_table();
  DocumentState& doc = document();
  // The rows the columns go with go too, and any order they were sorted in.
  doc.sort.reset();
  doc.sorted_rows.reset();
  show_sort_indicator(std::nullopt);
  list_clear_rows();
  for (int columns = list_column_count(); columns > 0; --columns) list_delete_column(0);
}

}  // namespace tarnlow
