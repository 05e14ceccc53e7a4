// What became of one device, as a number: the headless tool's exit code for it and the
// record's code column, the same for every front end.
#pragma once

#include <cstdint>

#include "protocol/run.h"  // RunEnd

enum OutcomeCode : int {
  OutcomeProgrammed = 0,
  OutcomePortUnusable = 3,  // absent, held by another program, settings refused
  OutcomeNoDevice = 4,
  OutcomeRefused = 5,       // refused before anything was written: the device is untouched
  OutcomeFailed = 6,        // failed while writing: the device may hold part of the image
  OutcomeInterrupted = 130,
};

// The outcome of a programming run (written, already written and checked count as
// programmed).
int OutcomeOfRun(RunEnd end);
// The outcome of a search that found no device to run on (SearchPortUnusable,
// SearchNoDevice, SearchAborted).
int OutcomeOfSearch(int16_t searchResult);
