#pragma once

#include <vector>

#include <QTableView>

#include "front/qt/table_model.h"
#include "ui/cell_selection.h"

namespace tarnlow {

// The report-style table: read-only, no row headers, the columns as wide as the
// program sets them (0 and 20 pixels included), rows of one fixed height so that
// millions of them scroll without measuring each. Cells are selected with the
// mouse, Shift and Ctrl, and Ctrl+C copies them as spreadsheets paste them. The
// column headers take clicks and show the order the rows are sorted in.
class ReportView final : public QTableView {
  Q_OBJECT

 public:
  ReportView(TableModel* model, QWidget* parent);

  // The selection, in the seam's rows and columns (the view's are the same).
  std::vector<CellRange> selected_ranges() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void copy_selection() const;
  void apply_column_widths();
};

}  // namespace tarnlow
