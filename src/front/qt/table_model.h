#pragma once

#include <QAbstractTableModel>

#include "ui/table_change.h"

namespace tarnlow {

// The seam's table shown to a view. Texts become QStrings only when the view asks
// for a cell it paints.
//
// The view learns the table's shape only from announcements, so that it never sees
// a row or column the model has not told it of. Rows are announced in batches: a
// row added is counted at once by the store, but the view hears of the rows added
// since the last announcement only when publish_rows() runs (at the next dispatch
// of events). Announcing millions of rows one at a time would cost more than
// adding them.
class TableModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit TableModel(QObject* parent = nullptr);

  // Tells the view of a change the seam's store has made.
  void show_change(TableChange change);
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
  void reset();
  void schedule_publish();

  int published_rows_ = 0;
  int published_columns_ = 0;
  bool publish_scheduled_ = false;
};

}  // namespace tarnlow
