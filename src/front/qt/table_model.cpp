/*
 * Feeds a view from table_store() while keeping published_rows_ and published_columns_ as the only
 * shape the view knows. show_change sends appended rows through a single queued publish_rows call.
 * Clearing, reordering and column changes reset the view with the store's current counts, and
 * width changes go out as a signal.
 */
#include "front/qt/table_model.h"

#include "front/qt/qt_text.h"
#include "ui/cell_text.h"
#include "ui/window_operations.h"

namespace tarnlow {

TableModel::TableModel(QObject* parent) : QAbstractTableModel(parent) {}

void TableModel::show_change(TableChange change) {
  switch (change.kind) {
    case TableChange::Kind::rows_appended: schedule_publish(); break;
    case TableChange::Kind::rows_cleared:
    case TableChange::Kind::rows_reordered:
    case TableChange::Kind::columns_changed: reset(); break;
    case TableChange::Kind::column_width_changed:
      emit column_width_changed(change.column, table_store().column_width(change.column));
      break;
  }
}

void TableModel::reset() {
  beginResetModel();
  // Rows appended before the reset are announced by it, so a publish_rows still queued at that
  // point finds nothing new.
  published_rows_ = static_cast<int>(table_store().row_count());
  published_columns_ = table_store().column_count();
  endResetModel();
}

// Rows added inside a handler that never dispatches events are announced once the
// window thread's loop next runs.
void TableModel::schedule_publish() {
  // Many appends before the loop runs share one queued call; the flag is cleared when that call
  // runs.
  if (publish_scheduled_) return;
  publish_scheduled_ = true;
  QMetaObject::invokeMethod(
      this, [this] { publish_rows(); }, Qt::QueuedConnection);
}

void TableModel::publish_rows() {
  publish_scheduled_ = false;
  const int stored = static_cast<int>(table_store().row_count());
  // With 100 rows published and 250 stored, rows 100 to 249 are announced; nothing is announced
  // when a reset already counted them.
  if (stored <= published_rows_) return;
  beginInsertRows({}, published_rows_, stored - 1);
  published_rows_ = stored;
  endInsertRows();
}

// A valid parent has no children, because the table is flat.
int TableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : published_rows_; }

int TableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : published_columns_; }

QVariant TableModel::data(const QModelIndex& index, int role) const {
  if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || !index.isValid()) return {};
  const std::string_view cell = table_store().cell(index.row(), index.column());
  // Rows are drawn on one line each: a value's line breaks show as marks, and the
  // whole value in the cell's tooltip.
  if (!holds_line_break(cell)) return role == Qt::DisplayRole ? to_qstring(cell) : QVariant();
  return to_qstring(role == Qt::DisplayRole ? shown_on_one_line(cell) : std::string(cell));
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  return to_qstring(table_store().column_title(section));
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace tarnlow
