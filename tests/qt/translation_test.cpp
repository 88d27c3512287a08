/*
 * Tests how the Qt front end chooses and installs Chinese texts for Qt's own widgets, based on the
 * environment. lookup_in turns a map into the EnvironmentLookup through which the code under test
 * reads variables, so no case touches the real environment. The table test covers the precedence
 * of LC_ALL over LC_MESSAGES over LANG, LANGUAGE overriding the locale except in C, and the C,
 * POSIX, empty and unset locales counting as Chinese. The install test needs Qt's qtbase_zh_CN.qm
 * and checks the text of standard message-box buttons afterwards.
 */
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

#include "front/qt/qt_translation.h"

namespace tarnlow::testing {
namespace {

// The lookup holds the map by reference, so the map must outlive every call; a name not in the map
// gives nullptr.
EnvironmentLookup lookup_in(const std::map<std::string, std::string>& variables) {
  return [&variables](const char* name) -> const char* {
    const auto found = variables.find(name);
    return found == variables.end() ? nullptr : found->second.c_str();
  };
}

TEST(QtTexts, AreChineseForAChineseOrUnsetOrCLocale) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> environment;
    bool chinese;
  };
  const Case cases[] = {
      {"nothing set", {}, true},
      {"LANG=C", {{"LANG", "C"}}, true},
      {"LANG=C.UTF-8", {{"LANG", "C.UTF-8"}}, true},
      {"LANG=POSIX", {{"LANG", "POSIX"}}, true},
      {"an empty LANG", {{"LANG", ""}}, true},
      {"LANG=zh_CN.UTF-8", {{"LANG", "zh_CN.UTF-8"}}, true},
      {"LANG=zh_TW.UTF-8", {{"LANG", "zh_TW.UTF-8"}}, true},
      {"LANG=en_US.UTF-8", {{"LANG", "en_US.UTF-8"}}, false},
      {"LC_MESSAGES before LANG", {{"LANG", "zh_CN.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}}, false},
      {"LC_ALL before LC_MESSAGES", {{"LC_MESSAGES", "en_GB.UTF-8"}, {"LC_ALL", "zh_CN.GB18030"}}, true},
      {"an empty LC_ALL counts as unset", {{"LC_ALL", ""}, {"LANG", "fr_FR.UTF-8"}}, false},
      {"LANGUAGE before the locale", {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "zh_CN:en"}}, true},
      {"LANGUAGE naming another language", {{"LANG", "zh_CN.UTF-8"}, {"LANGUAGE", "en_US:zh_CN"}}, false},
      {"LANGUAGE does not count in the C locale", {{"LANG", "C"}, {"LANGUAGE", "en_US"}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(wants_chinese_qt_texts(lookup_in(c.environment)), c.chinese);
  }
}

TEST(QtTexts, MessageBoxButtonsAreChineseOnceTheTranslationIsInstalled) {
  if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_CN.qm"))) {
    GTEST_SKIP() << "Qt's Chinese translation is not installed (Debian: qt6-translations-l10n)";
  }
  const std::map<std::string, std::string> english{{"LANG", "en_US.UTF-8"}};
  // An English locale must install nothing and return false; the unset environment counts as
  // Chinese and must install the translation.
  EXPECT_FALSE(install_qt_translation(*QCoreApplication::instance(), lookup_in(english)));
  const std::map<std::string, std::string> unset;
  ASSERT_TRUE(install_qt_translation(*QCoreApplication::instance(), lookup_in(unset)));

  QMessageBox box(QMessageBox::Information, QStringLiteral("信息："), QStringLiteral("请先指定分隔符"),
                  QMessageBox::Ok | QMessageBox::Cancel);
  EXPECT_TRUE(box.button(QMessageBox::Ok)->text().contains(QStringLiteral("确定")))
      << box.button(QMessageBox::Ok)->text().toStdString();
  EXPECT_TRUE(box.button(QMessageBox::Cancel)->text().contains(QStringLiteral("取消")))
      << box.button(QMessageBox::Cancel)->text().toStdString();
  // Removes and deletes every translator under the application, so later tests in the same process
  // see untranslated Qt texts.
  for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
    QCoreApplication::removeTranslator(translator);
    delete translator;
  }
}

}  // namespace
}  // namespace tarnlow::testing
