#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include <QAbstractTableModel>

#include "ui/table_store.h"

namespace tarnlow {

// The table's rows and columns, kept in a TableStore and shown to a view. Texts
// become QStrings only when the view asks for a cell it paints.
//
// Rows are announced to the view in batches: a row added is counted at once by
// the store, but the view hears of the rows added since the last announcement
// only when publish_rows() runs (at the next dispatch of events). Announcing
// millions of rows one at a time would cost more than adding them.
class TableModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit TableModel(QObject* parent = nullptr);

  const TableStore& store() const { return store_; }

  void clear_rows();
  int add_column(std::string_view title);
  void delete_column(int column);
  void set_column_width(int column, int pixels);
  std::int64_t add_row(std::span<const std::string_view> cells = {});
  void add_rows_from(const std::shared_ptr<RowSource>& source, std::span<const std::int64_t> keys);
  void set_cell(std::int64_t row, int column, std::string_view text);

  // Tells the view of the rows added since it last heard.
  void publish_rows();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 signals:
  void column_width_changed(int column, int pixels);

 private:
  // Changes of the columns, and clearing, reset the view; the rows added meanwhile
  // are announced with the reset.
  template <typename Change>
  void reset_with(Change change);
  void schedule_publish();

  TableStore store_;
  int published_rows_ = 0;
  bool publish_scheduled_ = false;
};

}  // namespace tarnlow
