#include "ui/table_store.h"

#include <algorithm>
#include <cassert>

namespace tarnlow {
namespace {

// Lengths are stored as LEB128 varints: one byte for the short cells that make up
// nearly every table.
void append_varint(std::string& out, std::uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

std::uint64_t read_varint(const char*& cursor) {
  std::uint64_t value = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(*cursor++);
    value |= std::uint64_t{byte & 0x7Fu} << shift;
    if ((byte & 0x80) == 0) return value;
  }
}

// Past this size a cleared arena gives its memory back instead of keeping it for
// the next page of rows.
constexpr std::size_t kKeptArenaBytes = 1 << 20;

}  // namespace

int TableStore::add_column(std::string_view title) {
  columns_.push_back({std::string(title), kNewColumnWidth});
  return column_count() - 1;
}

void TableStore::delete_column(int column) {
  if (column < 0 || column >= column_count()) return;
  if (!row_offsets_.empty()) {
    TableStore rebuilt;
    rebuilt.arena_.reserve(arena_.size());
    rebuilt.row_offsets_.reserve(row_offsets_.size());
    for (std::int64_t row = 0; row < row_count(); ++row) {
      std::vector<std::string_view> cells = decode_row(row);
      cells.erase(cells.begin() + column);
      rebuilt.row_offsets_.push_back(rebuilt.encode_row(cells));
    }
    arena_ = std::move(rebuilt.arena_);
    row_offsets_ = std::move(rebuilt.row_offsets_);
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
  if (column >= 0 && column < column_count()) columns_[column].width = pixels;
}

void TableStore::clear_rows() {
  row_offsets_.clear();
  arena_.clear();
  if (arena_.capacity() > kKeptArenaBytes) {
    arena_.shrink_to_fit();
    row_offsets_.shrink_to_fit();
  }
}

std::int64_t TableStore::add_row(std::span<const std::string_view> cells) {
  const auto kept = std::min<std::size_t>(cells.size(), columns_.size());
  row_offsets_.push_back(encode_row(cells.first(kept)));
  return row_count() - 1;
}

void TableStore::set_cell(std::int64_t row, int column, std::string_view text) {
  if (row < 0 || row >= row_count() || column < 0 || column >= column_count()) return;
  // The row's cells point into the arena, which the re-encoding below may move.
  std::vector<std::string> owned;
  for (std::string_view cell : decode_row(row)) owned.emplace_back(cell);
  if (static_cast<int>(owned.size()) <= column) owned.resize(column + 1);
  owned[column] = text;
  const std::vector<std::string_view> cells(owned.begin(), owned.end());

  // The row being filled usually has the last block of the arena: rewrite it in
  // place. Any other row is written anew at the end, leaving its old block unused.
  const auto index = static_cast<std::size_t>(row);
  if (block_end(row) == arena_.size()) arena_.resize(row_offsets_[index]);
  row_offsets_[index] = encode_row(cells);
}

std::string_view TableStore::cell(std::int64_t row, int column) const {
  if (row < 0 || row >= row_count() || column < 0) return {};
  const char* cursor = arena_.data() + row_offsets_[static_cast<std::size_t>(row)];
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

void TableStore::row_cells(std::int64_t row, std::vector<std::string_view>& cells) const {
  cells.clear();
  if (row >= 0 && row < row_count()) {
    const char* cursor = arena_.data() + row_offsets_[static_cast<std::size_t>(row)];
    // The lengths come first, then the texts: remember the lengths, then place them.
    cells.resize(read_varint(cursor));
    for (std::string_view& cell : cells) cell = std::string_view(nullptr, read_varint(cursor));
    for (std::string_view& cell : cells) {
      cell = std::string_view(cursor, cell.size());
      cursor += cell.size();
    }
  }
  cells.resize(columns_.size());
}

std::vector<std::string_view> TableStore::decode_row(std::int64_t row) const {
  std::vector<std::string_view> cells;
  row_cells(row, cells);
  return cells;
}

std::size_t TableStore::block_end(std::int64_t row) const {
  const char* cursor = arena_.data() + row_offsets_[static_cast<std::size_t>(row)];
  std::uint64_t text_bytes = 0;
  for (std::uint64_t count = read_varint(cursor); count > 0; --count) text_bytes += read_varint(cursor);
  return static_cast<std::size_t>(cursor - arena_.data()) + text_bytes;
}

std::uint64_t TableStore::encode_row(std::span<const std::string_view> cells) {
  const std::uint64_t offset = arena_.size();
  append_varint(arena_, cells.size());
  for (std::string_view cell : cells) append_varint(arena_, cell.size());
  for (std::string_view cell : cells) arena_.append(cell);
  return offset;
}

}  // namespace tarnlow
