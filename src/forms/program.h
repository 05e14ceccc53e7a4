// The program as its entry point runs it, over the installed widget kit: one instance only,
// the main window the identity chooses, the forms in their order, the message loop until the
// main window closes.
#pragma once

#include <string>
#include <vector>

// Runs the program with its arguments (program name first: the record's and the trace's
// options, the listener's switch); 0, or 2 when the record or the trace the arguments ask
// for cannot be made (said in a box). A second start while one runs shows "Already in
// progress" and ends.
int RunProgram(const std::vector<std::string>& arguments);

// Ends the start-up with a message (a window's creation failed): shown, once the forms
// exist, in place of the main window. The first message counts.
void FailStartup(const std::string& message);

// Every module of the program below the kit back to its state at program start: the forms
// destroyed, the engine, the session, the listener, the port listing and the instance lock
// as at start, the forms' engine view installed. For tests.
void ResetProgramState();
