#include <cstdlib>
#include <iostream>
#include <span>

#include <QApplication>

#include "app/program.h"
#include "front/qt/command_line.h"
#include "front/qt/display_check.h"
#include "front/qt/qt_toolkit.h"

int main(int argc, char** argv) {
  const std::span<const char* const> arguments(argv, static_cast<std::size_t>(argc));
  const tarnlow::CommandLine command =
      tarnlow::parse_command_line(arguments.empty() ? arguments : arguments.subspan(1));
  if (const std::optional<int> status = tarnlow::answer_without_window(command, std::cout, std::cerr)) return *status;
  if (!tarnlow::display_available(std::getenv)) {
    std::cerr << tarnlow::kNoDisplayMessage << '\n';
    return 1;
  }
  QApplication application(argc, argv);
  // Lets a Wayland desktop match the window with the installed desktop entry and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.tarnlow.Tarnlow"));
  tarnlow::QtToolkit toolkit;
  return tarnlow::start_program(toolkit, command.file);
}
