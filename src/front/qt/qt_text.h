#pragma once

#include <string>
#include <string_view>

#include <QString>

namespace tarnlow {

// The program's texts are UTF-8.
QString to_qstring(std::string_view utf8);
std::string to_utf8(const QString& text);

// For texts shown over several lines by widgets that break lines only at LF.
QString to_qstring_lines(std::string_view utf8);

// A path as the system's bytes, which the program keeps and opens as they are.
std::string to_system_path(const QString& path);

}  // namespace tarnlow
