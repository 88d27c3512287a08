#include <cstdlib>
#include <iostream>
#include <span>

#include <QApplication>

#include "app/program.h"
#include "front/qt/command_line.h"
#include "front/qt/display_check.h"
#include "front/qt/qt_toolkit.h"
#include "front/qt/qt_translation.h"

int main(int argc, char** argv) {
  const std::span<const char* const> arguments(argv, static_cast<std::size_t>(argc));
  const tarnlow::CommandLine command =
      tarnlow::parse_command_line(arguments.empty() ? arguments : arguments.subspan(1));
  if (const std::optional<int> status = tarnlow::answer_without_window(command, std::cout, std::cerr)) return *status;
  const auto environment = [](const char* name) -> const char* { return std::getenv(name); };
  if (!tarnlow::display_available(environment)) {
    std::cerr << tarnlow::kNoDisplayMessage << '\n';
    return 1;
  }
  // Qt sees the program's name alone: a file named after the end of the options
  // ("tarnlow -- -reverse") must not reach it as one of its own options.
  int qt_argument_count = 1;
  QApplication application(qt_argument_count, argv);
  tarnlow::install_qt_translation(application, environment);
  // Lets a Wayland desktop match the window with the installed desktop entry and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.tarnlow.Tarnlow"));
  tarnlow::QtToolkit toolkit;
  return tarnlow::start_program(toolkit, command.file);
}
