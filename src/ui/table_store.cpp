/*
 * Keeps the table's columns and one key a row, grouped into runs of rows that share one RowSource
 * and the column layout they were added under. Reading a row maps the shown row through the
 * optional order to its added index, finds its run by binary search, asks the run's source for the
 * cells and reshapes them to the current columns. A Reader does the same through its own copies of
 * the sources, and while any Reader lives the readers_ count makes the changing methods assert.
 */
#include "ui/table_store.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <utility>

namespace tarnlow {

int TableStore::add_column(std::string_view title) {
  assert(readers_ == 0);
  columns_.push_back({std::string(title), kNewColumnWidth});
  return column_count() - 1;
}

void TableStore::delete_column(int column) {
  assert(readers_ == 0);
  if (column < 0 || column >= column_count()) return;
  // Each run that was given this column records the deletion by its place now; cells_of replays
  // the list in order, so a later deletion is indexed after the earlier ones.
  for (Run& run : runs_) {
    if (static_cast<std::size_t>(column) < run.kept_cells) run.deleted_columns.push_back(column);
  }
  columns_.erase(columns_.begin() + column);
}

const std::string& TableStore::column_title(int column) const {
  static const std::string kNone;
  return column >= 0 && column < column_count() ? columns_[column].title : kNone;
}

int TableStore::column_width(int column) const {
  return column >= 0 && column < column_count() ? columns_[column].width : 0;
}

void TableStore::set_column_width(int column, int pixels) {
  assert(readers_ == 0);
  if (column >= 0 && column < column_count()) columns_[column].width = pixels;
}

void TableStore::clear_rows() { static_cast<void>(take_rows()); }

HugeArray<std::int64_t> TableStore::take_rows() {
  assert(readers_ == 0);
  runs_.clear();
  highlighter_.reset();
  order_ = {};
  return std::exchange(keys_, {});
}

void TableStore::set_highlighter(std::shared_ptr<const CellHighlighter> highlighter) {
  assert(readers_ == 0);
  highlighter_ = std::move(highlighter);
}

void TableStore::cell_highlights(std::int64_t row, int column, std::vector<TextSpan>& spans) const {
  spans.clear();
  if (highlighter_ != nullptr && row >= 0 && row < row_count())
    highlighter_->highlights(column, cell(row, column), spans);
}

void TableStore::set_row_order(RowOrder order) {
  assert(readers_ == 0);
  assert(order.size() == 0 || order.size() == keys_.size());
  order_ = std::move(order);
}

BufferStatus TableStore::add_rows_from(const std::shared_ptr<RowSource>& source, std::span<const std::int64_t> keys) {
  assert(readers_ == 0);
  if (keys.empty()) return BufferStatus::ok;
  order_ = {};
  // Reserving first makes the append all or nothing: the pushes below cannot fail.
  if (keys_.reserve(keys_.size() + keys.size()) != BufferStatus::ok) return BufferStatus::out_of_memory;
  // A new run starts unless the last one has this very source and the same columns, untouched
  // since; every row of a run must be reshaped alike.
  const bool continues_last_run = !runs_.empty() && runs_.back().source == source &&
                                  runs_.back().kept_cells == columns_.size() && runs_.back().deleted_columns.empty();
  if (!continues_last_run) runs_.push_back({row_count(), source, columns_.size(), {}});
  for (const std::int64_t key : keys) {
    assert(key >= 0);
    static_cast<void>(keys_.push_back(key));  // the room is reserved
  }
  return BufferStatus::ok;
}

std::string_view TableStore::cell(std::int64_t row, int column) const {
  if (column < 0 || column >= column_count()) return {};
  // One buffer per thread, so the view returned stays valid until this thread reads another row.
  thread_local std::vector<std::string_view> cells;
  cells_of(row, cells, CellForm::shown, nullptr);
  return cells[static_cast<std::size_t>(column)];
}

void TableStore::row_cells(std::int64_t row, std::vector<std::string_view>& cells, CellForm form) const {
  cells_of(row, cells, form, nullptr);
}

void TableStore::cells_of(std::int64_t row, std::vector<std::string_view>& cells, CellForm form,
                          const SourceCopies* copies) const {
  cells.clear();
  if (row >= 0 && row < row_count()) {
    const std::int64_t added = has_row_order() ? order_[static_cast<std::size_t>(row)] : row;
    // Example: with runs starting at rows 0, 1000 and 5000 and added row 1200, upper_bound stops
    // at the run of 5000, and the one before it, starting at 1000, holds the row.
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), added,
                                        [](std::int64_t r, const Run& run) { return r < run.first_row; });
    const auto run_index = static_cast<std::size_t>(std::prev(after) - runs_.begin());
    const Run& run = runs_[run_index];
    // A reader's copies follow runs_ index for index, as its constructor made them.
    RowSource& source = copies != nullptr ? *(*copies)[run_index] : *run.source;
    const std::int64_t key = keys_[static_cast<std::size_t>(added)];
    const std::span<const std::string_view> given =
        form == CellForm::shown ? source.cells(key) : source.file_cells(key);
    // Cells past the columns the run was added under are cut, then the deleted ones are removed;
    // the resize below pads a short or out-of-range row with empty cells, so there is always one
    // per column.
    cells.assign(given.begin(), given.begin() + static_cast<std::ptrdiff_t>(std::min(given.size(), run.kept_cells)));
    for (const int deleted : run.deleted_columns) {
      if (static_cast<std::size_t>(deleted) < cells.size()) cells.erase(cells.begin() + deleted);
    }
  }
  cells.resize(columns_.size());
}

TableStore::Reader::Reader(const TableStore& store) : store_(store) {
  ++store.readers_;
  // The copies are made here, on the constructing thread, one per run in run order, so cells_of
  // can index them by run.
  for (const Run& run : store.runs_) sources_.push_back(run.source->copy());
}

TableStore::Reader::~Reader() { --store_.readers_; }

void TableStore::Reader::row_cells(std::int64_t row, std::vector<std::string_view>& cells, CellForm form) {
  store_.cells_of(row, cells, form, &sources_);
}

FileReadStatus TableStore::Reader::read_status() const {
  for (const std::shared_ptr<RowSource>& source : sources_) {
    if (source->read_status() != FileReadStatus::ok) return source->read_status();
  }
  return FileReadStatus::ok;
}

}  // namespace tarnlow
