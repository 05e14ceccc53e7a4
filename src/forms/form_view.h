// The forms' view of the engine: the status channel, the device information, message boxes,
// the run's progress bar and the Updater window's own texts, written into the controls of
// the main windows through the widget kit. Each operation addresses the window that runs
// the engine (RunningWindow); a window that no longer exists is left alone.
#pragma once

#include "forms/kit.h"
#include "view/view.h"

// The handle the engine is given for a form's progress bar or status bar, and back. A
// handle of a form that has gone reaches nothing.
BarHandle BarHandleOf(ControlId bar);
StatusBarHandle StatusBarHandleOf(ControlId statusBar);
ControlId ControlOf(BarHandle bar);
ControlId ControlOf(StatusBarHandle statusBar);

// Installs the forms' view, and the kit's message handling as the engine's message pump.
void InstallFormView();
