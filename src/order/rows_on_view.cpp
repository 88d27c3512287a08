#include "order/rows_on_view.h"

#include <limits>
#include <new>
#include <vector>

#include "base/document_state.h"
#include "table/page_box.h"
#include "ui/window_operations.h"

namespace tarnlow {

std::optional<ColumnRows> rows_on_view() {
  const DocumentState& doc = document();
  ColumnRows rows{doc.all_lines, doc.shown_encoding, doc.header_line, nullptr};
  if (!filter_result_on_view()) return rows;
  // NOTE: A filter's result holds the data rows it found, in file order, as the
  // keys of the table's rows; a sort of it only changes the order they show in.
  try {
    auto chosen = std::make_shared<std::vector<std::uint32_t>>();
    const std::span<const std::int64_t> keys = table_store().keys_as_added();
    chosen->reserve(keys.size());
    for (const std::int64_t key : keys) {
      if (key > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
      chosen->push_back(static_cast<std::uint32_t>(key));
    }
    rows.chosen = std::move(chosen);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  return rows;
}

}  // namespace tarnlow
