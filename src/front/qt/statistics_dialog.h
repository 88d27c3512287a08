#pragma once

#include <QDialog>
#include <QPlainTextEdit>

#include "ui/column_statistics_report.h"

namespace tarnlow {

// Where a column's statistics stay to be read: a window of its own beside the
// main window, its text selectable, with a button that copies all of it. Each
// run's report replaces the one before.
class StatisticsDialog final : public QDialog {
 public:
  explicit StatisticsDialog(QWidget* parent);

  void show_report(const ColumnStatisticsReport& report);
  QString text() const { return text_->toPlainText(); }

 private:
  QPlainTextEdit* text_;
};

}  // namespace tarnlow
