/*
 * Converts between the program's UTF-8 strings and Qt's QString, and turns a QString into a path
 * in the system's file-name encoding.
 */
#include "front/qt/qt_text.h"

#include <QFile>

namespace tarnlow {

QString to_qstring(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string to_utf8(const QString& text) { return text.toUtf8().toStdString(); }

QString to_qstring_lines(std::string_view utf8) {
  // Each CRLF pair becomes LF; a lone CR stays as it is.
  return to_qstring(utf8).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

std::string to_system_path(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace tarnlow
