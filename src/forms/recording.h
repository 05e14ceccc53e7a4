// The window's record and trace: with --record FILE (and --tag KEY=VALUE) on its command line
// it appends one line per device to the same record, in the same format and under the same
// lock, as the headless tool does, and with --trace FILE it writes every byte on the line as
// the tool's --trace does. A bench's runs are kept as a production line's are; nothing
// changes on screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "view/view.h"  // EngineStep

// Reads the options from the program's arguments (program name first; any other argument,
// such as the listener's switch, is left alone) and starts the record and the trace they
// ask for. True, or false with the reason (an option without its value, a tag without "=",
// a record that cannot be opened or locked, a trace that cannot be written).
bool StartWindowRecording(const std::vector<std::string>& arguments, std::string* error);

// A START pressed: its line counts from here (a port that cannot be used ends it before any
// search).
void NoteStartPressed();
// What the forms' view sees of an update: the engine's steps and the window's message.
void NoteEngineStep(EngineStep step);
void NoteMessage(const char* text);
// A start that ended in its search (no port, no device, stopped): the line for it.
void NoteSearchEnded(int16_t searchResult);

// Why the record could not take the last line, for the window to say so (empty when it
// took every line); forgotten once taken.
std::string TakeRecordFailure();

// No record and no trace, as at program start.
void ResetWindowRecording();
