// The Win32 widget kit: the forms' controls as Windows controls (comctl32 version 6), built
// from the forms' designs, and the kit's operations on them. Each form is a top-level window
// of its designed client size owned by the application window, which holds the task-bar
// entry; the user's doing reaches the forms through OnFormEvent.
#pragma once

#include <windows.h>

#include <string>

#include "forms/kit.h"

// Installs the Win32 kit as the forms' widget kit (and the common controls it uses).
void InstallWin32Kit();

// The window that stands for a control (the form's window for Self), or null when its form
// does not exist; menu items have none (their command: Win32CommandOf). For the kit's own
// tests and the entry point.
HWND Win32WindowOf(ControlId control);
UINT Win32CommandOf(ControlId menuItem);
// The application window: owner of the forms, its text the task-bar text.
HWND Win32ApplicationWindow();
// The colours a label is drawn in now, as the kit holds them (the program's encoding).
struct LabelColours {
  uint32_t text;
  uint32_t background;
};
LabelColours Win32LabelColours(ControlId label);
// The state a progress bar shows, as the kit holds it (a themed bar draws it in its colours;
// the classic look takes a bar colour of the state).
BarState Win32BarState(ControlId bar);

// Message boxes go to the recorder instead of the screen (a box under Wine's null driver
// never returns); its answer is the button pressed. nullptr: shown again.
using Win32BoxRecorder = int (*)(const std::string& text, const std::string& caption, int flags);
void RecordWin32MessageBoxes(Win32BoxRecorder recorder);
