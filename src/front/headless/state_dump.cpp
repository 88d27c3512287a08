/*
 * Builds the JSON snapshot that a dump writes, from the headless window's controls, lists and
 * logs, the table store and the shared document state. ordered_json keeps keys in the order they
 * are written here, so the same state always lists its keys in the same order. Every text passes
 * through utf8 first, so bytes that are not valid UTF-8 still become JSON text. The full detail
 * adds every row and its highlighted stretches; the summary keeps only the columns and the row
 * count.
 */
#include "front/headless/state_dump.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/document_state.h"
#include "base/text_conversion.h"
#include "front/headless/headless_toolkit.h"
#include "ui/form.h"
#include "ui/window_operations.h"

namespace tarnlow {
namespace {

using Json = nlohmann::ordered_json;

// Every text of the window is UTF-8; a path is the system's bytes and shows as text.
std::string utf8(std::string_view text) { return utf8_repaired(text); }

// Only these kinds go into "controls"; timers, combo boxes and any other kind are left out.
bool has_text(ControlKind kind) {
  switch (kind) {
    case ControlKind::button:
    case ControlKind::label:
    case ControlKind::edit_box:
    case ControlKind::radio_button:
    case ControlKind::check_box:
    case ControlKind::group_box: return true;
    default: return false;
  }
}

Json controls_json(const HeadlessToolkit& window) {
  Json controls = Json::object();
  for (const ControlSpec& spec : form_controls()) {
    if (!has_text(spec.kind)) continue;
    const HeadlessToolkit::ControlState& state = window.control(spec.id);
    Json entry = {{"text", utf8(state.text)}, {"enabled", state.enabled}, {"visible", state.visible}};
    if (spec.kind == ControlKind::radio_button || spec.kind == ControlKind::check_box) entry["checked"] = state.checked;
    // Each entry is keyed by the control's spec name and keeps the order of form_controls().
    controls[std::string(spec.name)] = std::move(entry);
  }
  return controls;
}

Json table_json(const TableStore& table, DumpDetail detail) {
  Json columns = Json::array();
  for (int column = 0; column < table.column_count(); ++column) {
    // Each column is written as a [title, width] pair.
    columns.push_back(Json::array({utf8(table.column_title(column)), table.column_width(column)}));
  }
  Json result = {{"columns", std::move(columns)}, {"row_count", table.row_count()}};
  if (detail == DumpDetail::full) {
    Json rows = Json::array();
    // A row at a time: asking for each cell on its own walks the row's cells up to
    // it, which makes a wide table's dump quadratic in its width.
    std::vector<std::string_view> row_cells;
    Json matches = Json::array();
    std::vector<TextSpan> spans;
    for (std::int64_t row = 0; row < table.row_count(); ++row) {
      table.row_cells(row, row_cells);
      Json cells = Json::array();
      for (int column = 0; column < static_cast<int>(row_cells.size()); ++column) {
        cells.push_back(utf8(row_cells[column]));
        // With no highlighter no spans are asked for, and "matches" stays an empty array.
        if (table.highlighter() == nullptr) continue;
        table.highlighter()->highlights(column, row_cells[column], spans);
        // Each match is [row, column, start, length]. A stretch of 3 characters at offset 2 in row
        // 0, column 1 shows as [0, 1, 2, 3].
        for (const TextSpan& span : spans) matches.push_back(Json::array({row, column, span.start, span.length}));
      }
      rows.push_back(std::move(cells));
    }
    result["rows"] = std::move(rows);
    // Every row of the dump is on view: the highlighted stretches of all its cells.
    result["matches"] = std::move(matches);
  }
  return result;
}

Json combo_json(const HeadlessToolkit::ComboState& combo) {
  Json items = Json::array();
  for (const std::string& item : combo.items) items.push_back(utf8(item));
  return {{"items", std::move(items)}, {"selected", combo.selected}};
}

Json sort_json(const std::optional<ColumnSort>& sort) {
  // A missing sort shows as null rather than as an absent key, so the key is always present.
  if (!sort) return nullptr;
  return {{"column", sort->column},
          {"order", sort->direction == SortDirection::ascending ? "ascending" : "descending"}};
}

// An absent value becomes null rather than an empty text.
Json text_or_null(const std::optional<std::string>& text) { return text ? Json(utf8(*text)) : Json(nullptr); }

Json statistics_json(const std::optional<ColumnStatisticsReport>& report) {
  if (!report) return nullptr;
  Json top = Json::array();
  for (const auto& [value, count] : report->top) top.push_back(Json::array({utf8(value), count}));
  return {{"column", report->column},
          {"rows", report->rows},
          {"empty", report->empty},
          {"distinct", report->distinct},
          {"numbers", report->numbers},
          {"sum", text_or_null(report->sum)},
          {"mean", text_or_null(report->mean)},
          {"min", text_or_null(report->minimum)},
          {"max", text_or_null(report->maximum)},
          {"shortest", utf8(report->shortest)},
          {"longest", utf8(report->longest)},
          {"top", std::move(top)}};
}

std::string hex_of(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char byte : bytes) {
    // Writes the high nibble first, in lowercase: the byte 0xa7 gives "a7", and an empty separator
    // gives an empty text.
    hex.push_back(kDigits[static_cast<unsigned char>(byte) >> 4]);
    hex.push_back(kDigits[static_cast<unsigned char>(byte) & 0xF]);
  }
  return hex;
}

Json document_json(HeadlessToolkit& window) {
  const DocumentState& doc = document();
  // is_idle and line_count are atomics, read here with load. A missing all_lines counts as 0
  // lines.
  return {{"is_idle", doc.is_idle.load()},
          {"filter_active", doc.filter_active},
          {"encoding_code", static_cast<int>(doc.encoding_code)},
          {"line_count", doc.line_count.load()},
          {"header_line", doc.header_line.value},
          {"total_pages", doc.total_pages},
          {"page_cursor", doc.page_cursor},
          {"all_lines", doc.all_lines ? doc.all_lines->count() : 0},
          {"line_separator", hex_of(doc.line_separator)},
          {"file_path", utf8(doc.file_path)},
          {"longest_gap_ms", window.take_longest_dispatch_gap_ms()}};
}

}  // namespace

Json dump_state(HeadlessToolkit& window, DumpDetail detail) {
  Json messages = Json::array();
  // Each message keeps its buttons and answer as the enums' integer values.
  for (const auto& message : window.take_messages()) {
    messages.push_back({{"text", utf8(message.text)},
                        {"buttons", static_cast<int>(message.buttons)},
                        {"answer", static_cast<int>(message.answer)}});
  }
  Json status_log = Json::array();
  for (const std::string& text : window.take_status_log()) status_log.push_back(utf8(text));
  Json tooltips = Json::array();
  for (const auto& tooltip : window.take_tooltips()) {
    tooltips.push_back({{"control", std::string(spec_of(tooltip.control).name)}, {"text", utf8(tooltip.text)}});
  }
  // Only the table part depends on detail. Only the two combos and two timers named here are
  // dumped, keyed by those names, and the status bar gives its fields 0 and 1 in that order.
  return {{"caption", utf8(window.control(Control::主窗口).text)},
          {"controls", controls_json(window)},
          {"table", table_json(table_store(), detail)},
          {"sort", sort_json(window.sort_indicator())},
          {"column_statistics", statistics_json(window.column_statistics())},
          {"combos",
           {{"组合框_字段", combo_json(window.combo(Control::组合框_字段))},
            {"组合框_运算符", combo_json(window.combo(Control::组合框_运算符))}}},
          {"tab", window.current_tab()},
          {"status", {utf8(window.status_text(0)), utf8(window.status_text(1))}},
          {"status_log", std::move(status_log)},
          {"progress",
           {{"min", window.progress(ProgressField::minimum)},
            {"max", window.progress(ProgressField::maximum)},
            {"pos", window.progress(ProgressField::position)}}},
          {"timers",
           {{"时钟", window.timer_period(Control::时钟)}, {"时钟_版权", window.timer_period(Control::时钟_版权)}}},
          {"messages", std::move(messages)},
          {"tooltips", std::move(tooltips)},
          {"state", document_json(window)}};
}

}  // namespace tarnlow
