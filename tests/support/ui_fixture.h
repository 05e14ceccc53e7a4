// Tests of the Qt kit start as the program does: no forms, the program's modules at their
// start values, the Qt kit installed, and the settings and the ports folder in a temporary
// folder of the test's own. Forms are made through the kit; their widgets are found by
// their designed names (QtControl).
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "forms/kit.h"
#include "serial/port_discovery.h"
#include "support/memory_stores.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"
#include "ui_qt/qt_kit.h"

// Whether a font has the designed cell height (ascent + descent, in pixels): the largest
// pixel size whose cell is no higher.
testing::AssertionResult HasCellHeight(const QFont& font, int cellHeight);

// Whether a window's frame covers part of a control (of another window) on the screen.
bool CoversOnScreen(const QWidget* window, const QWidget* control);

// Failure messages show texts as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// A form's widget by its designed name; the test fails when there is none.
template <class T>
T* Q(ControlId control) {
  T* widget = QtControl<T>(control);
  EXPECT_NE(widget, nullptr) << "Form" << static_cast<int>(control.form) << " control "
                             << static_cast<int>(control.control);
  return widget;
}

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A fresh start within one test, for tables of cases.
  void restart() {
    TearDown();
    SetUp();
  }

  // Creates a form as the start-up does (its widgets through the Qt kit, then the form's
  // own creation); its window. Forms go at the end of the test.
  QWidget* make(FormId form);
  // The same, shown.
  QWidget* open(FormId form);

  // A path in the test's temporary folder, and its ports folder ($TARVIK_PORTS_DIR).
  std::string tempPath(const std::string& name) const;
  std::string portsDir() const { return tempPath("ports"); }

 private:
  ScratchDir dir_;
  std::unique_ptr<ScopedEnv> configHome_;
  std::unique_ptr<ScopedEnv> portsFolder_;
};
