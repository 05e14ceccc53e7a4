// Entry point of a release's window on Linux: the forms over the Qt kit.
#include <QApplication>
#include <string>
#include <vector>

#include "forms/program.h"
#include "ui_qt/qt_kit.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  InstallQtKit();
  // The arguments the application object has left in argv: its own options are its.
  return RunProgram(std::vector<std::string>(argv, argv + argc));
}
