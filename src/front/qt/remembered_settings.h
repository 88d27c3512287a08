#pragma once

#include <QString>
#include <QWidget>

namespace tarnlow {

// What the viewer remembers between runs, in the user's settings
// (~/.config/Tarnlow/Tarnlow.conf): the main window's size and place, and the
// folder the open dialog last chose a file from. The forced encoding belongs to
// one file and is not remembered.
inline constexpr const char* kSettingsOrganization = "Tarnlow";
inline constexpr const char* kSettingsApplication = "Tarnlow";

// Gives the window its remembered size and place; leaves it as it is when none
// is remembered.
void restore_window_place(QWidget& window);
void remember_window_place(const QWidget& window);

// Empty when none is remembered.
QString remembered_dialog_folder();
void remember_dialog_folder(const QString& folder);

}  // namespace tarnlow
