/*
 * Decides from the locale environment variables whether Qt's own texts should be Chinese and, when
 * they should, loads and installs Qt's qtbase_zh_CN translation.
 */
#include "front/qt/qt_translation.h"

#include <string_view>

#include <QLibraryInfo>
#include <QTranslator>

namespace tarnlow {
namespace {

std::string_view value_of(const EnvironmentLookup& environment, const char* name) {
  const char* value = environment(name);
  // An unset variable reads as empty, the same as a variable set to an empty string.
  return value != nullptr ? std::string_view(value) : std::string_view();
}

bool is_c_locale(std::string_view locale) {
  // Matches C, POSIX and C.<encoding> such as C.UTF-8, and also an empty value for no locale at
  // all.
  return locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C.");
}

}  // namespace

bool wants_chinese_qt_texts(const EnvironmentLookup& environment) {
  std::string_view locale;
  // The first non-empty variable wins: with LC_ALL and LC_MESSAGES unset and LANG=zh_CN.UTF-8, the
  // locale is zh_CN.UTF-8.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = value_of(environment, name);
    if (!locale.empty()) break;
  }
  if (is_c_locale(locale)) return true;
  const std::string_view languages = value_of(environment, "LANGUAGE");
  // Only the first entry of the colon-separated list counts, so LANGUAGE=en:zh gives en and
  // therefore false.
  const std::string_view language = languages.substr(0, languages.find(':'));
  return (language.empty() ? locale : language).starts_with("zh");
}

bool install_qt_translation(QCoreApplication& application, const EnvironmentLookup& environment) {
  if (!wants_chinese_qt_texts(environment)) return false;
  // Parented to the application, so once installed it lives as long as the application does; a
  // translator that fails to load or install is deleted at once.
  auto* translator = new QTranslator(&application);
  if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return false;
  }
  return true;
}

}  // namespace tarnlow
