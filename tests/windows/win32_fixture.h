// Tests of the Win32 kit under Wine start as the program does: no forms, the program's
// modules at their start values, the Win32 kit installed, the settings in memory, a port
// listing of the test's own, and message boxes recorded (a box waits for a user). Controls
// are read back as Windows shows them: their windows' texts, status panels, bars, states,
// fonts, and the colours a label answers WM_CTLCOLORSTATIC with.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "forms/kit.h"
#include "serial/port_discovery.h"
#include "support/memory_stores.h"
#include "support/recording_kit.h"  // RecordedBox

class Win32Test : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A fresh start within one test, for tables of cases.
  void restart() {
    TearDown();
    SetUp();
  }

  // Creates a form as the start-up does; open() also shows it (active, as a user has it).
  void make(FormId form);
  void open(FormId form);

  static const std::vector<RecordedBox>& Boxes();
};

HWND W(ControlId control);
std::string WindowText(HWND window);
std::string TextOf(ControlId control);
std::string PanelText(ControlId statusBar, int panel);
int BarPosition(ControlId bar);
int BarMaximum(ControlId bar);
bool Shown(ControlId control);    // the control and its parents visible
bool Enabled(ControlId control);
LOGFONTW FontOf(ControlId control);
// The colours a static control is drawn in, as its parent answers WM_CTLCOLORSTATIC.
struct Drawn {
  COLORREF text;
  COLORREF background;
};
Drawn DrawnColours(ControlId label);
// A control's place in its parent's client area, and a window's client size.
RECT PlaceOf(ControlId control);
SIZE ClientSize(HWND window);
// A key pressed and released on the control with the focus, then the messages handled.
void PressKey(WPARAM key);
// The messages waiting now, handled as the message loop does.
void HandleMessages();
