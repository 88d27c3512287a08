#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/buffer_status.h"
#include "base/huge_array.h"
#include "base/row_order.h"
#include "ui/cell_highlighter.h"
#include "ui/row_source.h"

namespace tarnlow {

// The rows and columns of the report-style table, held compactly enough for
// millions of rows: the rows come from RowSources, which keep their text, and the
// store holds a key a row, eight bytes. The window seam keeps the program's table in
// one of these, and both toolkits show it from there.
class TableStore {
 public:
  static constexpr int kNewColumnWidth = 50;

  int column_count() const { return static_cast<int>(columns_.size()); }
  int add_column(std::string_view title);
  // Later columns, and the cells of the rows already there, shift left.
  void delete_column(int column);
  const std::string& column_title(int column) const;
  int column_width(int column) const;
  void set_column_width(int column, int pixels);

  std::int64_t row_count() const { return static_cast<std::int64_t>(keys_.size()); }
  // Removes every row, and the highlighter with them.
  void clear_rows();
  // Removes every row as clear_rows does, and hands back their keys in order.
  HugeArray<std::int64_t> take_rows();
  // Appends a row for each key, whose cells the source gives when the row is read;
  // cells beyond the columns there are now are not shown. Nothing is added when
  // there is no memory for the keys.
  [[nodiscard]] BufferStatus add_rows_from(const std::shared_ptr<RowSource>& source,
                                           std::span<const std::int64_t> keys);
  // Shows the rows in this order: row r is the row added as number order[r] (from
  // 0). An empty order, or rows added or cleared, put them back in the order they
  // were added.
  void set_row_order(RowOrder order);
  bool has_row_order() const { return order_.size() != 0; }
  // The rows' keys in the order the rows were added, whatever order they show in.
  std::span<const std::int64_t> keys_as_added() const { return {keys_.begin(), keys_.end()}; }
  // Empty for a cell the row was not given. The text stays valid only until the
  // next row is read.
  std::string_view cell(std::int64_t row, int column) const;
  // All cells of a row, one per column, into `cells` (reused, so that reading row
  // after row allocates nothing); valid as cell()'s text is. The cells are as
  // shown, or the bytes the row's document holds for them.
  enum class CellForm { shown, file_bytes };
  void row_cells(std::int64_t row, std::vector<std::string_view>& cells, CellForm form = CellForm::shown) const;

  // What the cells of the rows highlight, until the rows are removed. Set it while
  // the table has no rows: a toolkit learns of it with the rows that follow.
  void set_highlighter(std::shared_ptr<const CellHighlighter> highlighter);
  const std::shared_ptr<const CellHighlighter>& highlighter() const { return highlighter_; }
  // The stretches of a cell's text to highlight; none without a highlighter.
  void cell_highlights(std::int64_t row, int column, std::vector<TextSpan>& spans) const;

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
    std::vector<std::shared_ptr<RowSource>> sources_;  // one for each run
  };

 private:
  struct Column {
    std::string title;
    int width = kNewColumnWidth;
  };

  // The rows one source added, from first_row up to the next run's first row.
  struct Run {
    std::int64_t first_row;
    std::shared_ptr<RowSource> source;
    std::size_t kept_cells;
    // Columns deleted after the rows were added, by their place at the deletion,
    // in order: their cells are left out.
    std::vector<int> deleted_columns;
  };

  // A reader's copies of the sources, one for each run; nullptr reads through the
  // sources themselves.
  using SourceCopies = std::vector<std::shared_ptr<RowSource>>;
  void cells_of(std::int64_t row, std::vector<std::string_view>& cells, CellForm form,
                const SourceCopies* copies) const;

  std::vector<Column> columns_;
  HugeArray<std::int64_t> keys_;
  RowOrder order_;
  std::vector<Run> runs_;
  std::shared_ptr<const CellHighlighter> highlighter_;
  // Readers in use; a change while one is would pull rows from under it.
  mutable std::atomic<int> readers_{0};
};

}  // namespace tarnlow
