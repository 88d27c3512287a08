#include "front/qt/table_model.h"

#include "front/qt/qt_text.h"

namespace tarnlow {

TableModel::TableModel(QObject* parent) : QAbstractTableModel(parent) {}

template <typename Change>
void TableModel::reset_with(Change change) {
  beginResetModel();
  change();
  published_rows_ = static_cast<int>(store_.row_count());
  endResetModel();
}

void TableModel::clear_rows() {
  reset_with([this] { store_.clear_rows(); });
}

int TableModel::add_column(std::string_view title) {
  int column = 0;
  reset_with([&] { column = store_.add_column(title); });
  return column;
}

void TableModel::delete_column(int column) {
  reset_with([&] { store_.delete_column(column); });
}

void TableModel::set_column_width(int column, int pixels) {
  store_.set_column_width(column, pixels);
  emit column_width_changed(column, store_.column_width(column));
}

std::int64_t TableModel::add_row(std::span<const std::string_view> cells) {
  const std::int64_t row = store_.add_row(cells);
  schedule_publish();
  return row;
}

void TableModel::add_rows_from(const std::shared_ptr<RowSource>& source, std::span<const std::int64_t> keys) {
  store_.add_rows_from(source, keys);
  schedule_publish();
}

void TableModel::set_cell(std::int64_t row, int column, std::string_view text) {
  store_.set_cell(row, column, text);
  if (row < published_rows_ && column < columnCount()) {
    const QModelIndex changed = index(static_cast<int>(row), column);
    emit dataChanged(changed, changed, {Qt::DisplayRole});
  }
}

// Rows added inside a handler that never dispatches events are announced once the
// window thread's loop next runs.
void TableModel::schedule_publish() {
  if (publish_scheduled_) return;
  publish_scheduled_ = true;
  QMetaObject::invokeMethod(this, [this] { publish_rows(); }, Qt::QueuedConnection);
}

void TableModel::publish_rows() {
  publish_scheduled_ = false;
  const int stored = static_cast<int>(store_.row_count());
  if (stored <= published_rows_) return;
  beginInsertRows({}, published_rows_, stored - 1);
  published_rows_ = stored;
  endInsertRows();
}

int TableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : published_rows_; }

int TableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : store_.column_count();
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return to_qstring(store_.cell(index.row(), index.column()));
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  return to_qstring(store_.column_title(section));
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace tarnlow
