// The program's application window and its message loop. As on the design's platform, a
// hidden application window owns every form and carries the task-bar entry, whose text is
// the application title; the forms themselves have none. Minimizing the main form minimizes
// the application window (its forms hide with it); activating the entry activates the form
// that was active last. The message loop gives the forms the dialog keys (Tab between
// controls, Return and Space on the focused button, the buttons' and menus' letters).
#pragma once

#include <windows.h>

#include <string>

#include "forms/kit.h"

// The application window, made on first use (hidden until the message loop runs).
HWND ApplicationWindow();
void SetApplicationText(const std::string& text);
// Gone with the last form.
void DestroyApplicationWindow();

// Shows the main form and handles input until it has closed.
void RunLoop(FormId mainForm);
// Handles the input that is waiting now (the engine's waits call it).
void ProcessPendingMessages();
// Shows a form modeless and brings it to the front; its Show event first if it was hidden.
void ShowFormWindow(FormId form);

// A modal message box with an OK button, owned by the active form; or, for tests, recorded
// by the installed recorder.
using MessageBoxRecorder = int (*)(const std::string& text, const std::string& caption, int flags);
int ShowBox(const std::string& text, const std::string& caption, int flags);
void SetBoxRecorder(MessageBoxRecorder recorder);
