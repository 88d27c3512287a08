/*
 * Gives the window its modal dialogs: a message box and an open-file dialog. qt_name_filter turns
 * the program's bar-separated filter into the form QFileDialog reads. Both dialogs block until
 * answered.
 */
#include "front/qt/dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace tarnlow {

// Takes the fields in pairs: "Text|*.csv;*.txt|All|*.*" becomes "Text (*.csv *.txt);;All (*.*)". A
// trailing description with no pattern field is dropped, and an empty filter gives an empty
// string.
QString qt_name_filter(const QString& filter) {
  const QStringList fields = filter.split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
    const QStringList patterns = fields[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    filters.append(fields[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
  }
  return filters.join(QStringLiteral(";;"));
}

// Ok is the default button. Anything other than clicking Ok, such as Cancel or closing the box,
// gives cancel.
MessageResult ask_message(QWidget* parent, const QString& text, MessageButtons buttons) {
  const QMessageBox::StandardButtons choice =
      buttons == MessageButtons::ok_cancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok;
  QMessageBox box(QMessageBox::Information, QString::fromUtf8(kMessageCaption), text, choice, parent);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
  return box.clickedButton() == box.button(QMessageBox::Ok) ? MessageResult::ok : MessageResult::cancel;
}

QString ask_open_file(QWidget* parent, const QString& filter, const QString& initial_folder,
                      const QString& remembered_folder) {
  // The home folder applies only when neither candidate is non-empty and existing. The initial
  // folder is checked before the remembered one.
  QString folder = QDir::homePath();
  for (const QString& candidate : {initial_folder, remembered_folder}) {
    if (!candidate.isEmpty() && QDir(candidate).exists()) {
      folder = candidate;
      break;
    }
  }
  QFileDialog dialog(parent, QString(), folder, qt_name_filter(filter));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  // Qt's own dialog everywhere: it behaves the same on every desktop and can be
  // answered by the tests, which a platform dialog cannot.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // Empty when cancelled. Otherwise the first chosen path, with the platform's separators.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

}  // namespace tarnlow
