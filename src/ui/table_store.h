#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/huge_pages.h"
#include "ui/row_arena.h"
#include "ui/row_source.h"

namespace tarnlow {

// The rows and columns of the report-style table, held compactly enough for
// millions of rows: each row is one block of bytes (a cell count, the cell
// lengths, then the cells' texts) in a shared arena, found through one location.
// Rows may also come from a RowSource, which then keeps their text: the store holds
// only their keys. The window seam keeps the program's table in one of these, and
// both toolkits show it from there.
class TableStore {
 public:
  static constexpr int kNewColumnWidth = 50;

  int column_count() const { return static_cast<int>(columns_.size()); }
  int add_column(std::string_view title);
  // Later columns, and their cells, shift left.
  void delete_column(int column);
  const std::string& column_title(int column) const;
  int column_width(int column) const;
  void set_column_width(int column, int pixels);

  std::int64_t row_count() const { return static_cast<std::int64_t>(row_locations_.size()); }
  void clear_rows();
  // Appends a row holding the given cells; cells beyond the last column are not kept.
  std::int64_t add_row(std::span<const std::string_view> cells);
  // Appends a row for each key (from 0 up), whose cells the source gives when the
  // row is read; as with add_row, cells beyond the columns there are now are not shown.
  void add_rows_from(const std::shared_ptr<RowSource>& source, std::span<const std::int64_t> keys);
  // Empty for a cell the row was not given. The text of a row from a source stays
  // valid only until the next row is read.
  std::string_view cell(std::int64_t row, int column) const;
  // All cells of a row, one per column, into `cells` (reused, so that reading row
  // after row allocates nothing); valid as cell()'s text is. A row from a source
  // gives its cells as shown or as the bytes its document holds; a row added with
  // its cells gives them either way.
  enum class CellForm { shown, file_bytes };
  void row_cells(std::int64_t row, std::vector<std::string_view>& cells, CellForm form = CellForm::shown) const;

  // Reads the rows on another thread, through copies of their sources made when
  // the reader is made (on the window thread).
  // NOTE: Nothing may change the table while a reader is in use: whoever makes one
  // keeps every change away until it is done with it.
  class Reader {
   public:
    explicit Reader(const TableStore& store);
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader();
    std::int64_t row_count() const { return store_.row_count(); }
    void row_cells(std::int64_t row, std::vector<std::string_view>& cells, CellForm form);
    // Why a row read through the reader could not be read; ok while all could.
    FileReadStatus read_status() const;

   private:
    const TableStore& store_;
    std::vector<std::shared_ptr<RowSource>> sources_;  // one for each sourced run
  };

 private:
  struct Column {
    std::string title;
    int width = kNewColumnWidth;
  };

  // The rows a source added at once: from first_row up to the next run's first row,
  // those whose location is marked as a key.
  struct SourcedRun {
    std::int64_t first_row;
    std::shared_ptr<RowSource> source;
    std::size_t kept_cells;
  };
  static constexpr RowArena::Location kKeyMark = RowArena::Location{1} << 63;
  static bool holds_key(RowArena::Location location) { return (location & kKeyMark) != 0; }
  // A reader's copies of the sources, one for each sourced run; nullptr reads
  // through the sources themselves.
  using SourceCopies = std::vector<std::shared_ptr<RowSource>>;
  std::span<const std::string_view> source_cells(std::int64_t row, CellForm form, const SourceCopies* copies) const;
  void cells_of(std::int64_t row, std::vector<std::string_view>& cells, CellForm form,
                const SourceCopies* copies) const;

  RowArena::Location encode_row(std::span<const std::string_view> cells);

  std::vector<Column> columns_;
  RowArena arena_;
  std::vector<RowArena::Location, HugePageAllocator<RowArena::Location>> row_locations_;
  std::vector<SourcedRun> sourced_runs_;
  // Readers in use; a change while one is would pull rows from under it.
  mutable std::atomic<int> readers_{0};
};

}  // namespace tarnlow
