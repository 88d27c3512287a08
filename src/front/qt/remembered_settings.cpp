#include "front/qt/remembered_settings.h"

#include <QSettings>

namespace tarnlow {
namespace {

const QString kWindowPlaceKey = QStringLiteral("window/place");
const QString kDialogFolderKey = QStringLiteral("dialog/folder");

QSettings settings() {
  return QSettings(QString::fromUtf8(kSettingsOrganization), QString::fromUtf8(kSettingsApplication));
}

}  // namespace

void restore_window_place(QWidget& window) {
  const QByteArray place = settings().value(kWindowPlaceKey).toByteArray();
  // Qt keeps a restored window on a screen that exists now, and at least as large
  // as its smallest size.
  if (!place.isEmpty()) window.restoreGeometry(place);
}

void remember_window_place(const QWidget& window) { settings().setValue(kWindowPlaceKey, window.saveGeometry()); }

QString remembered_dialog_folder() { return settings().value(kDialogFolderKey).toString(); }

void remember_dialog_folder(const QString& folder) { settings().setValue(kDialogFolderKey, folder); }

}  // namespace tarnlow
