#include <string>

#include <gtest/gtest.h>
#include <QSettings>
#include <QTimer>

#include "app/program.h"
#include "front/qt/remembered_settings.h"
#include "qt_program.h"

namespace tarnlow::testing {
namespace {

// The viewer started as `tarnlow FILE` starts it: the file opens once the window is
// up, and the program runs its own message loop until the window is closed.
TEST(StartProgram, OpensTheFileNamedOnTheCommandLineOnceTheWindowIsUp) {
  QSettings(QString::fromUtf8(kSettingsOrganization), QString::fromUtf8(kSettingsApplication)).clear();
  QtToolkit toolkit;
  bool window_was_up = false;
  QString caption;
  QString first_city;
  QTimer watch;
  const auto started = std::chrono::steady_clock::now();
  QObject::connect(&watch, &QTimer::timeout, [&] {
    MainWindow* window = toolkit.main_window();
    const bool loaded = document_idle() && window->table_model()->rowCount() > 0;
    if (!loaded && std::chrono::steady_clock::now() - started < kDeadline) return;
    window_was_up = window->isVisible();
    caption = window->windowTitle();
    if (loaded) first_city = window->table_model()->index(0, 2).data().toString();
    window->close();
  });
  watch.start(5);
  EXPECT_EQ(start_program(toolkit, fixture_path("utf8_cities.csv")), 0);
  EXPECT_TRUE(window_was_up);
  EXPECT_EQ(caption, QStringLiteral("Tarnlow V2.3.1    当前文件：<utf8_cities.csv>"));
  EXPECT_EQ(first_city, QStringLiteral("北京"));
}

}  // namespace
}  // namespace tarnlow::testing
