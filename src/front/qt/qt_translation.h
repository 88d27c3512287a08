#pragma once

#include <QCoreApplication>

#include "base/environment.h"

namespace tarnlow {

// Whether Qt's own texts (the dialogs' buttons, the file dialog) are to be
// Chinese: when the locale of messages is Chinese, and also when it is unset, C or
// POSIX, since every text of the program itself is Chinese. The locale of messages
// is that of LC_ALL, LC_MESSAGES or LANG, the first that is set; LANGUAGE, where
// set, goes before it unless that locale is C, as in every program that speaks
// the user's language.
bool wants_chinese_qt_texts(const EnvironmentLookup& environment);

// Installs Qt's Chinese translation (qtbase_zh_CN, from Qt's translations folder)
// when the texts are to be Chinese; false when they are not or it is not installed.
bool install_qt_translation(QCoreApplication& application, const EnvironmentLookup& environment);

}  // namespace tarnlow
