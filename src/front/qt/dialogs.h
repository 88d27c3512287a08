#pragma once

#include <QString>
#include <QWidget>

#include "ui/window_operations.h"

namespace tarnlow {

inline constexpr const char* kMessageCaption = "信息：";

// A filter of description and patterns joined by bars ("Text|*.csv;*.txt", more
// pairs may follow) in Qt's form ("Text (*.csv *.txt)", pairs joined by ";;").
QString qt_name_filter(const QString& filter);

// The modal message box; closing it counts as Cancel.
MessageResult ask_message(QWidget* parent, const QString& text, MessageButtons buttons);

// The open-file dialog, starting in the first of the initial folder, the
// remembered folder and the user's home folder that exists. Empty when cancelled.
QString ask_open_file(QWidget* parent, const QString& filter, const QString& initial_folder,
                      const QString& remembered_folder);

}  // namespace tarnlow
