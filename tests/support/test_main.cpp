// Entry point of the tests of the Qt kit: a QApplication exists for every test (offscreen
// unless a display is chosen), and the forms run over the Qt kit, so forms, message
// processing and keys work as in the program.
#include <QApplication>
#include <cstdlib>

#include <gtest/gtest.h>

#include "forms/form_view.h"
#include "ui_qt/qt_kit.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  InstallQtKit();
  InstallFormView();
  return RUN_ALL_TESTS();
}
