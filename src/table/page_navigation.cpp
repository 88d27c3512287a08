#include "table/page_navigation.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "base/document_state.h"
#include "base/number_text.h"
#include "table/line_reader.h"
#include "table/table_claim.h"
#include "table/table_rows.h"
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
  const std::int64_t lines = source == LineSource::all_lines ? doc.all_lines.size() : doc.line_count.load();
  return std::max<std::int64_t>(lines - 1, 0);
}

std::string page_box_text() { return get_text(Control::编辑框_页码); }

std::optional<std::int64_t> page_box_number() {
  const std::string text = page_box_text();
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

void set_page_box(std::int64_t page) { set_caption(Control::编辑框_页码, decimal_text(page)); }

bool shows_last_page() { return page_box_text() == decimal_text(document().total_pages); }

// Appends data rows first..last, clipped to the rows that exist. Stops when an
// operation run during its event dispatch has replaced the table meanwhile.
void show_rows(LineSource source, std::int64_t first, std::int64_t last, std::uint64_t claim) {
  first = std::max<std::int64_t>(first, 1);
  last = std::min(last, data_rows(source));
  for (std::int64_t k = first; k <= last; ++k) {
    if (source == LineSource::all_lines) {
      stored_display_line(k + 1);
    } else {
      read_display_line(k + 1);
    }
    if (!dispatch_and_keep_table(claim)) return;
    append_table_row(k);
  }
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
  const std::optional<std::int64_t> p = page_box_number();
  if (!p) return;
  const std::int64_t q = *p + 1;
  set_page_box(q);
  if (!dispatch_and_keep_table(claim)) return;
  if (source == LineSource::all_lines) list_clear_rows();

  DocumentState& doc = document();
  doc.page_cursor = data_rows(source) - (q - 1) * PAGE_ROWS;
  const std::int64_t first = (q - 1) * PAGE_ROWS + 1;
  show_rows(source, first, first + std::min(doc.page_cursor, PAGE_ROWS) - 1, claim);
}

void go_previous_page() {
  const LineSource source = current_source();
  const std::optional<std::int64_t> p = page_box_number();
  if (data_rows(source) == 0 || document().filter_active == 1 || !p || *p <= 1) return;
  const std::uint64_t claim = claim_table();
  const std::int64_t q = *p - 1;
  if (source == LineSource::content_being_loaded) {
    list_clear_rows();
    set_page_box(q);
  } else {
    set_page_box(q);
    list_clear_rows();
  }
  const std::int64_t first = (q - 1) * PAGE_ROWS + 1;
  show_rows(source, first, first + PAGE_ROWS - 1, claim);
}

void go_first_page() {
  const LineSource source = current_source();
  if (data_rows(source) == 0 || document().filter_active == 1) return;
  // While loading, page 1 is rebuilt even when it is already shown.
  if (source == LineSource::all_lines && page_box_text() == "1") return;
  const std::uint64_t claim = claim_table();
  if (source == LineSource::content_being_loaded) {
    list_clear_rows();
    set_page_box(1);
  } else {
    set_page_box(1);
    if (!dispatch_and_keep_table(claim)) return;
    list_clear_rows();
  }
  show_rows(source, 1, PAGE_ROWS, claim);
}

void go_last_page() {
  const LineSource source = current_source();
  if (data_rows(source) == 0 || shows_last_page()) return;
  const std::uint64_t claim = claim_table();
  DocumentState& doc = document();
  list_clear_rows();
  if (source == LineSource::content_being_loaded) {
    set_page_box(doc.total_pages);
  } else {
    if (!dispatch_and_keep_table(claim)) return;
    set_page_box(doc.total_pages);
    if (!dispatch_and_keep_table(claim)) return;
  }
  const std::int64_t rows = data_rows(source);
  doc.page_cursor = rows % PAGE_ROWS;
  const std::int64_t rows_on_page = doc.page_cursor != 0 ? doc.page_cursor : PAGE_ROWS;
  show_rows(source, rows - rows_on_page + 1, rows, claim);
}

}  // namespace tarnlow
