#include "table/page_navigation.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <string>

#include "base/decimal_text.h"
#include "base/document_state.h"
#include "table/document_rows.h"
#include "table/page_box.h"
#include "table/table_claim.h"
#include "ui/window_operations.h"

namespace tarnlow {
namespace {

// While the background load runs, rows come from the content it is cutting into
// lines; afterwards from all_lines. Both give the same rows.
enum class LineSource { content_being_loaded, all_lines };

LineSource current_source() {
  return document().is_idle == 0 ? LineSource::content_being_loaded : LineSource::all_lines;
}

// Data rows of the document the table shows. In the loaded state that is the
// document all_lines holds, which a preview-only load leaves in place.
std::int64_t data_rows(LineSource source) {
  const DocumentState& doc = document();
  if (source == LineSource::content_being_loaded) return data_row_count(doc.line_count.load(), doc.header_line);
  return doc.all_lines ? data_row_count(doc.all_lines->count(), doc.header_line) : 0;
}

// The page on view, whatever the user has typed over it and not yet confirmed.
const std::string& page_box_text() { return document().page_box_text; }

std::optional<PageNumber> page_box_number() {
  const std::string& text = page_box_text();
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return PageNumber{number};
}

void set_page_box(PageNumber page) { show_in_page_box(decimal_text(page.value)); }

bool shows_last_page() { return page_box_text() == decimal_text(document().total_pages); }

// The order the pages of the loaded document show its rows in: a sort's, or
// nothing for file order. A sort made for a filter's result alone has no order
// for the whole document: its pages then go back to file order, and the header
// with them.
std::shared_ptr<const SortedRows> page_order(LineSource source) {
  DocumentState& doc = document();
  if (source != LineSource::all_lines || !doc.sort) return nullptr;
  if (doc.sorted_rows != nullptr && doc.sorted_rows->sort == *doc.sort) return doc.sorted_rows;
  doc.sort.reset();
  doc.sorted_rows.reset();
  show_sort_indicator(std::nullopt);
  return nullptr;
}

// Appends the rows at positions first..last of the pages, clipped to the rows that
// exist: in file order the data rows of those numbers. Stops when an operation run
// during its event dispatch has replaced the table meanwhile.
void show_rows(LineSource source, DataRow first, DataRow last, std::uint64_t claim) {
  const DocumentState& doc = document();
  const auto rows = std::make_shared<DocumentRows>(
      source == LineSource::all_lines ? doc.all_lines : doc.loading_records, doc.shown_encoding, doc.header_line);
  const std::shared_ptr<const SortedRows> order = page_order(source);
  first = std::max(first, DataRow{1});
  last = std::min(last, DataRow{data_rows(source)});
  for (DataRow row = first; row <= last; ++row.value) {
    if (!dispatch_and_keep_table(claim)) return;
    const std::int64_t key =
        order != nullptr ? std::int64_t{order->order[static_cast<std::size_t>(row.value - 1)]} + 1 : row.value;
    if (list_add_rows_from(rows, std::span(&key, 1)) != BufferStatus::ok) return;
    // Read now rather than when the view paints it: a file that no longer holds the
    // row is reported at the click.
    rows->cells(key);
  }
}

void show_page(LineSource source, PageNumber page) {
  const std::uint64_t claim = claim_table();
  set_page_box(page);
  list_clear_rows();
  show_rows(source, first_row_of(page), last_row_of(page), claim);
}

}  // namespace

void go_next_page() {
  const LineSource source = current_source();
  if (data_rows(source) == 0 || page_box_text().empty() || shows_last_page()) return;
  const std::uint64_t claim = claim_table();
  if (source == LineSource::content_being_loaded) {
    list_clear_rows();
    if (!dispatch_and_keep_table(claim)) return;
  } else if (!dispatch_and_keep_table(claim)) {
    return;
  }
  const std::optional<PageNumber> p = page_box_number();
  if (!p) return;
  const PageNumber q{p->value + 1};
  set_page_box(q);
  if (!dispatch_and_keep_table(claim)) return;
  if (source == LineSource::all_lines) list_clear_rows();

  DocumentState& doc = document();
  // The rows from the page's first to the last data row.
  doc.page_cursor = data_rows(source) - first_row_of(q).value + 1;
  show_rows(source, first_row_of(q), DataRow{first_row_of(q).value + std::min(doc.page_cursor, PAGE_ROWS) - 1}, claim);
}

void go_previous_page() {
  const LineSource source = current_source();
  const std::optional<PageNumber> p = page_box_number();
  if (data_rows(source) == 0 || document().filter_active == 1 || !p || p->value <= 1) return;
  const std::uint64_t claim = claim_table();
  const PageNumber q{p->value - 1};
  if (source == LineSource::content_being_loaded) {
    list_clear_rows();
    set_page_box(q);
  } else {
    set_page_box(q);
    list_clear_rows();
  }
  show_rows(source, first_row_of(q), last_row_of(q), claim);
}

void go_first_page() {
  const LineSource source = current_source();
  if (data_rows(source) == 0 || document().filter_active == 1) return;
  // While loading, page 1 is rebuilt even when it is already shown.
  if (source == LineSource::all_lines && page_box_text() == "1") return;
  const std::uint64_t claim = claim_table();
  constexpr PageNumber kFirst{1};
  if (source == LineSource::content_being_loaded) {
    list_clear_rows();
    set_page_box(kFirst);
  } else {
    set_page_box(kFirst);
    if (!dispatch_and_keep_table(claim)) return;
    list_clear_rows();
  }
  show_rows(source, first_row_of(kFirst), last_row_of(kFirst), claim);
}

void go_last_page() {
  const LineSource source = current_source();
  if (data_rows(source) == 0 || shows_last_page()) return;
  const std::uint64_t claim = claim_table();
  DocumentState& doc = document();
  const PageNumber last{doc.total_pages};
  list_clear_rows();
  if (source == LineSource::content_being_loaded) {
    set_page_box(last);
  } else {
    if (!dispatch_and_keep_table(claim)) return;
    set_page_box(last);
    if (!dispatch_and_keep_table(claim)) return;
  }
  const std::int64_t rows = data_rows(source);
  doc.page_cursor = rows % PAGE_ROWS;
  const std::int64_t rows_on_page = doc.page_cursor != 0 ? doc.page_cursor : PAGE_ROWS;
  show_rows(source, DataRow{rows - rows_on_page + 1}, DataRow{rows}, claim);
}

void go_to_page() {
  const LineSource source = current_source();
  const std::int64_t rows = data_rows(source);
  const std::optional<std::int64_t> typed = typed_whole_number(get_text(Control::编辑框_页码));
  if (rows == 0 || !typed) {
    restore_page_box();
    return;
  }
  const PageNumber page{std::clamp<std::int64_t>(*typed, 1, page_count(rows))};
  show_page(source, page);
}

void show_page(PageNumber page) { show_page(current_source(), page); }

}  // namespace tarnlow
