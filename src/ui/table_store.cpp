#include "ui/table_store.h"

#include <algorithm>
#include <cassert>
#include <iterator>

namespace tarnlow {
namespace {

// Lengths are stored as LEB128 varints: one byte for the short cells that make up
// nearly every table.
std::size_t varint_size(std::uint64_t value) {
  std::size_t size = 1;
  for (; value >= 0x80; value >>= 7) ++size;
  return size;
}

char* write_varint(char* out, std::uint64_t value) {
  for (; value >= 0x80; value >>= 7) *out++ = static_cast<char>((value & 0x7F) | 0x80);
  *out++ = static_cast<char>(value);
  return out;
}

std::uint64_t read_varint(const char*& cursor) {
  std::uint64_t value = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(*cursor++);
    value |= std::uint64_t{byte & 0x7Fu} << shift;
    if ((byte & 0x80) == 0) return value;
  }
}

}  // namespace

int TableStore::add_column(std::string_view title) {
  assert(readers_ == 0);
  columns_.push_back({std::string(title), kNewColumnWidth});
  return column_count() - 1;
}

void TableStore::delete_column(int column) {
  assert(readers_ == 0);
  if (column < 0 || column >= column_count()) return;
  if (!row_locations_.empty()) {
    TableStore rebuilt;
    rebuilt.row_locations_.reserve(row_locations_.size());
    for (std::int64_t row = 0; row < row_count(); ++row) {
      std::vector<std::string_view> cells;
      row_cells(row, cells);
      cells.erase(cells.begin() + column);
      rebuilt.row_locations_.push_back(rebuilt.encode_row(cells));
    }
    arena_ = std::move(rebuilt.arena_);
    row_locations_ = std::move(rebuilt.row_locations_);
    sourced_runs_.clear();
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

void TableStore::clear_rows() {
  assert(readers_ == 0);
  row_locations_.clear();
  row_locations_.shrink_to_fit();
  arena_.clear();
  sourced_runs_.clear();
}

std::int64_t TableStore::add_row(std::span<const std::string_view> cells) {
  assert(readers_ == 0);
  const auto kept = std::min<std::size_t>(cells.size(), columns_.size());
  row_locations_.push_back(encode_row(cells.first(kept)));
  return row_count() - 1;
}

void TableStore::add_rows_from(const std::shared_ptr<RowSource>& source, std::span<const std::int64_t> keys) {
  assert(readers_ == 0);
  if (keys.empty()) return;
  const bool continues_last_run = !sourced_runs_.empty() && sourced_runs_.back().source == source &&
                                  sourced_runs_.back().kept_cells == columns_.size() &&
                                  holds_key(row_locations_.back());
  if (!continues_last_run) sourced_runs_.push_back({row_count(), source, columns_.size()});
  for (const std::int64_t key : keys) {
    assert(key >= 0);
    row_locations_.push_back(kKeyMark | static_cast<RowArena::Location>(key));
  }
}

std::span<const std::string_view> TableStore::source_cells(std::int64_t row, CellForm form,
                                                           const SourceCopies* copies) const {
  const auto after = std::upper_bound(sourced_runs_.begin(), sourced_runs_.end(), row,
                                      [](std::int64_t r, const SourcedRun& run) { return r < run.first_row; });
  const auto run_index = static_cast<std::size_t>(std::prev(after) - sourced_runs_.begin());
  const SourcedRun& run = sourced_runs_[run_index];
  RowSource& source = copies != nullptr ? *(*copies)[run_index] : *run.source;
  const auto key = static_cast<std::int64_t>(row_locations_[static_cast<std::size_t>(row)] & ~kKeyMark);
  const std::span<const std::string_view> cells = form == CellForm::shown ? source.cells(key) : source.file_cells(key);
  return cells.first(std::min(cells.size(), run.kept_cells));
}

std::string_view TableStore::cell(std::int64_t row, int column) const {
  if (row < 0 || row >= row_count() || column < 0) return {};
  if (holds_key(row_locations_[static_cast<std::size_t>(row)])) {
    const std::span<const std::string_view> cells = source_cells(row, CellForm::shown, nullptr);
    return static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)]
                                                           : std::string_view();
  }
  const char* cursor = arena_.at(row_locations_[static_cast<std::size_t>(row)]);
  const std::uint64_t count = read_varint(cursor);
  if (static_cast<std::uint64_t>(column) >= count) return {};
  std::uint64_t skipped = 0;
  std::uint64_t length = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t cell_length = read_varint(cursor);
    if (i < static_cast<std::uint64_t>(column)) skipped += cell_length;
    if (i == static_cast<std::uint64_t>(column)) length = cell_length;
  }
  return {cursor + skipped, length};
}

void TableStore::row_cells(std::int64_t row, std::vector<std::string_view>& cells, CellForm form) const {
  cells_of(row, cells, form, nullptr);
}

TableStore::Reader::Reader(const TableStore& store) : store_(store) {
  ++store.readers_;
  for (const SourcedRun& run : store.sourced_runs_) sources_.push_back(run.source->copy());
}

TableStore::Reader::~Reader() { --store_.readers_; }

FileReadStatus TableStore::Reader::read_status() const {
  for (const std::shared_ptr<RowSource>& source : sources_) {
    if (source->read_status() != FileReadStatus::ok) return source->read_status();
  }
  return FileReadStatus::ok;
}

void TableStore::Reader::row_cells(std::int64_t row, std::vector<std::string_view>& cells, CellForm form) {
  store_.cells_of(row, cells, form, &sources_);
}

void TableStore::cells_of(std::int64_t row, std::vector<std::string_view>& cells, CellForm form,
                          const SourceCopies* copies) const {
  cells.clear();
  if (row >= 0 && row < row_count()) {
    const RowArena::Location location = row_locations_[static_cast<std::size_t>(row)];
    if (holds_key(location)) {
      const std::span<const std::string_view> from_source = source_cells(row, form, copies);
      cells.assign(from_source.begin(), from_source.end());
    } else {
      const char* cursor = arena_.at(location);
      // The lengths come first, then the texts: remember the lengths, then place them.
      cells.resize(read_varint(cursor));
      for (std::string_view& cell : cells) cell = std::string_view(nullptr, read_varint(cursor));
      for (std::string_view& cell : cells) {
        cell = std::string_view(cursor, cell.size());
        cursor += cell.size();
      }
    }
  }
  cells.resize(columns_.size());
}

RowArena::Location TableStore::encode_row(std::span<const std::string_view> cells) {
  std::size_t size = varint_size(cells.size());
  for (std::string_view cell : cells) size += varint_size(cell.size()) + cell.size();
  char* out = nullptr;
  const RowArena::Location location = arena_.allocate(size, out);
  out = write_varint(out, cells.size());
  for (std::string_view cell : cells) out = write_varint(out, cell.size());
  for (std::string_view cell : cells) out = std::copy(cell.begin(), cell.end(), out);
  return location;
}

}  // namespace tarnlow
