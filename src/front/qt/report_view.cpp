/*
 * A read-only table view over the TableModel. MatchHighlightDelegate paints its cells, and
 * selections are made of single cells in any number of extents. The platform's copy shortcut puts
 * the selected cells on the clipboard as the text that copied_text() builds from table_store().
 * Column widths come from table_store(): they are applied at construction and after every model
 * reset, and a column is resized whenever the model signals a new width for it.
 */
#include "front/qt/report_view.h"

#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>

#include "front/qt/match_highlight_delegate.h"
#include "front/qt/qt_text.h"
#include "ui/copied_text.h"
#include "ui/window_operations.h"

namespace tarnlow {

ReportView::ReportView(TableModel* model, QWidget* parent) : QTableView(parent) {
  setModel(model);
  setItemDelegate(new MatchHighlightDelegate(this));
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setWordWrap(false);
  setAcceptDrops(false);

  QHeaderView* columns = horizontalHeader();
  // The header's default minimum would widen the narrow columns the program asks for.
  columns->setMinimumSectionSize(0);
  columns->setSectionResizeMode(QHeaderView::Interactive);
  columns->setStretchLastSection(false);
  columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  columns->setHighlightSections(false);
  columns->setSectionsClickable(true);
  columns->setContextMenuPolicy(Qt::CustomContextMenu);

  QHeaderView* rows = verticalHeader();
  rows->hide();
  rows->setMinimumSectionSize(0);
  rows->setSectionResizeMode(QHeaderView::Fixed);
  // Rows are fixed at the font's line height plus 4 pixels, so a 16-pixel font gives 20-pixel
  // rows.
  rows->setDefaultSectionSize(fontMetrics().height() + 4);

  // A reset gives every section the header's default size again.
  connect(model, &QAbstractItemModel::modelReset, this, &ReportView::apply_column_widths);
  // The signal is connected straight to resizeSection, so its arguments are the column and then
  // its new width.
  connect(model, &TableModel::column_width_changed, columns, &QHeaderView::resizeSection);
  apply_column_widths();
}

void ReportView::keyPressEvent(QKeyEvent* event) {
  // QKeySequence::Copy matches the platform's copy shortcuts. Accepting the event and returning
  // keeps it from the view's own key handling.
  if (event->matches(QKeySequence::Copy)) {
    copy_selection();
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

std::vector<CellRange> ReportView::selected_ranges() const {
  std::vector<CellRange> ranges;
  for (const QItemSelectionRange& range : selectionModel()->selection()) {
    // Each selected rectangle becomes one CellRange with inclusive top, bottom, left and right,
    // and an extended selection can give several of them.
    ranges.push_back({range.top(), range.bottom(), range.left(), range.right()});
  }
  return ranges;
}

void ReportView::copy_selection() const {
  QApplication::clipboard()->setText(to_qstring(copied_text(table_store(), selected_ranges())));
}

void ReportView::apply_column_widths() {
  for (int column = 0; column < model()->columnCount(); ++column) {
    // Each of the model's columns takes its width from table_store().
    horizontalHeader()->resizeSection(column, table_store().column_width(column));
  }
}

}  // namespace tarnlow
