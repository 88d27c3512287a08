/*
 * Shows a column statistics report as read-only, unwrapped text in a window that does not block
 * the main window, with Close and a copy button; show_report replaces the text and brings the
 * window forward.
 */
#include "front/qt/statistics_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "front/qt/qt_text.h"
#include "ui/form.h"

namespace tarnlow {

StatisticsDialog::StatisticsDialog(QWidget* parent) : QDialog(parent), text_(new QPlainTextEdit(this)) {
  setObjectName(to_qstring(kColumnStatisticsItem));
  setWindowTitle(to_qstring(kColumnStatisticsItem));
  setModal(false);
  text_->setReadOnly(true);
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  QPushButton* copy = buttons->addButton(QStringLiteral("复制"), QDialogButtonBox::ActionRole);
  copy->setObjectName(QStringLiteral("copy"));
  connect(copy, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(text()); });
  // Close and Escape only hide the dialog, so the same window, at its current size, is reused by
  // the next show_report.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addWidget(buttons);
  resize(360, 420);
}

void StatisticsDialog::show_report(const ColumnStatisticsReport& report) {
  text_->setPlainText(to_qstring(statistics_text(report)));
  show();
  // raise and activateWindow bring a window that is already open to the front.
  raise();
  activateWindow();
}

}  // namespace tarnlow
