// The programming run: after a successful search, write the image for the device's chip
// and board, the final block and the EEPROM bytes, and report the result.
#pragma once

#include <cstdint>

#include "view/view.h"

// Set up for the Upgrade window of "TRI" builds: one START writes every built-in image.
extern bool MultiImageMode;
// Set by a front end that identifies devices without writing to them: a run ends once the
// checks that come before its first write have passed (RunEnd::Checked), before the
// programming-mode entry command.
extern bool StopBeforeWriting;

// How the last run ended, for front ends that report more than texts (the headless tool).
enum class RunEnd : int8_t {
  None,            // no run yet
  Programmed,      // the image, final block and EEPROM were written and confirmed
  AlreadyWritten,  // multi-image mode: this device's image was written since START
  Refused,         // refused before anything was written: the device is untouched
  Failed,          // failed while writing: the device may hold part of the image
  Aborted,         // the user stopped it
  Checked,         // StopBeforeWriting: every check before writing passed; nothing written
};
extern RunEnd LastRunEnd;

// The checks before anything is written, in their order: the bootloader generation, the
// chip with the image for it (known chip, an image, one that fits), the hardware the image
// needs. The last run refused at LastRunCheck, or got past them all (Passed).
enum class RunCheck : int8_t { None, Bootloader, ChipAndImage, Hardware, Passed };
extern RunCheck LastRunCheck;
// The catalogue slot of the image the last run chose (CurrentImage), or -1 when it chose none.
extern int8_t LastRunSlot;

// 0 after a single-image run and after every failure; in multi-image mode 1 when the
// device's image was already written since START, else the images still to write.
int PrgMode(BarHandle bar, StatusBarHandle statusBar);

// MultiImageMode, StopBeforeWriting and the last run's records back to their values at
// program start.
void ResetRun();
