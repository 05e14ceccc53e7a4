// Entry point of a release's window on Linux: the forms over the Qt kit.
#include <QApplication>

#include "forms/program.h"
#include "ui_qt/qt_kit.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  InstallQtKit();
  return RunProgram();
}
