#include "front/qt/qt_text.h"

#include "base/text_conversion.h"

namespace tarnlow {

QString to_qstring(std::string_view ansi) {
  const std::u16string units = ansi_to_utf16(ansi);
  return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
}

std::string to_ansi(const QString& text) {
  return utf16_to_ansi(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                           static_cast<std::size_t>(text.size())));
}

QString to_qstring_lines(std::string_view ansi) {
  return to_qstring(ansi).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QString form_text(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace tarnlow
