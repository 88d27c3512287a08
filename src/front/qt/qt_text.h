#pragma once

#include <string>
#include <string_view>

#include <QString>

namespace tarnlow {

// The program's code-page-936 texts as Qt holds them, and back. Each text is
// converted on its own: a decoder kept between texts would carry an incomplete
// double-byte character from one into the next.
QString to_qstring(std::string_view ansi);
std::string to_ansi(const QString& text);

// For texts shown over several lines by widgets that break lines only at LF.
QString to_qstring_lines(std::string_view ansi);

// The form's texts are UTF-8 literals.
QString form_text(std::string_view utf8);

}  // namespace tarnlow
