#pragma once

#include <QTableView>

#include "front/qt/table_model.h"

namespace tarnlow {

// The report-style table: read-only, no row headers, the columns as wide as the
// program sets them (0 and 20 pixels included), rows of one fixed height so that
// millions of them scroll without measuring each.
class ReportView final : public QTableView {
  Q_OBJECT

 public:
  ReportView(TableModel* model, QWidget* parent);

 private:
  void apply_column_widths();
};

}  // namespace tarnlow
