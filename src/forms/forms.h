// The forms: their instances, null until created, in the designed names. A non-null Form6
// means the Loader variant, a non-null Form5 the Upgrade variant; otherwise the Updater
// runs. Forms are created through the widget kit (which builds their controls from their
// designs) and then run their own creation; the kit reports the user's doing to
// OnFormEvent, which calls the form's handler of that name.
#pragma once

#include <string>

#include "forms/kit.h"
#include "view/view.h"  // MainWindow

struct TForm1;
struct TForm3;
struct TForm4;
struct TForm5;
struct TForm6;

extern TForm1* Form1;  // Updater window (exists in every variant)
extern TForm3* Form3;  // port dialog
extern TForm4* Form4;  // version dialog
extern TForm5* Form5;  // Upgrade window
extern TForm6* Form6;  // Loader window

// Creates a form as the start-up does: its controls through the kit, then the form's own
// creation. False (and the form stays null) when the kit could not build it.
bool CreateForm(FormId form);
// The form's controls and the form itself go; the window that runs the engine then follows
// the main windows that remain.
void DestroyForm(FormId form);
bool FormExists(FormId form);

// The window that runs the engine, from the windows that exist: the Loader window, else the
// Upgrade window, else the Updater window.
MainWindow RunningWindowOfForms();

// The kit's report of what the user did to a control (or to the form: Self). For a
// CloseQuery, whether the form may close; otherwise whether a handler took the event.
bool OnFormEvent(ControlId control, FormEvent event);

// The application title (the task-bar text).
void SetApplicationTitle(const char* text);
const std::string& ApplicationTitle();

// Every form destroyed and no application title, as at program start.
void ResetForms();
