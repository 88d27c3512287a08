#include <QApplication>

#include "app/program.h"
#include "front/qt/qt_toolkit.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  tarnlow::QtToolkit toolkit;
  return tarnlow::start_program(toolkit);
}
