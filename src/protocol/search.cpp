/*
 * Reopens the chosen port and sends it one probe byte, again and again, until the device
 * acknowledges or SearchTries attempts have passed. Each attempt is shown in whichever window runs
 * the engine. Before probing, SearchDevice clears the record, the skip range and the device info,
 * so nothing from an earlier device carries into this search. The result is one of the
 * SearchResult codes. ResetSearch puts the file's globals back to their start values.
 */
#include "protocol/search.h"

#include <cstdio>

#include "protocol/decoder.h"
#include "protocol/frames.h"
#include "protocol/reply_wait.h"
#include "serial/channel.h"
#include "view/colours.h"

bool NVariant;
int32_t SkipStart;
int32_t SkipLength;

namespace {

// Loader and Upgrade show a bar that counts down: attempt 0 sets position 100 and attempt 99 sets
// position 1. Other windows show only "Try N" in the message panel.
void ShowTry(int attempt, BarHandle bar, StatusBarHandle statusBar) {
  switch (RunningWindow) {
    case MainWindow::Loader:
      ShowProgress("Search Device", ColourBlack);
      SetBarPosition(bar, SearchTries - attempt);
      break;
    case MainWindow::Upgrade:
      SetBarPosition(bar, SearchTries - attempt);
      SetStatusText(statusBar, MessagePanel, "Search Device");
      break;
    default: {
      char text[16];
      std::snprintf(text, sizeof text, "Try %d", attempt);
      SetStatusText(statusBar, MessagePanel, text);
      break;
    }
  }
}

}  // namespace

uint8_t ProbeByte() {
  if (RunningWindow == MainWindow::Upgrade) return 0xC5;
  return NVariant ? 0xC6 : 0xC2;
}

int16_t SearchDevice(BarHandle bar, StatusBarHandle statusBar) {
  // ApplyPort skips its work only when OpenedPort equals CurrentPort, so -1 here makes it close
  // and reopen the port.
  OpenedPort = -1;
  HideUpdaterResult();
  SetBarPosition(bar, 0);
  SetBarSmooth(bar, true);

  ApplyPort();
  ShowPortStatus(statusBar);
  SetBusy();
  if (CheckPort(CurrentPort) < 0) {
    SetIdle();
    return SearchPortUnusable;
  }
  ResetRRecord();
  SkipStart = 0;
  SkipLength = 0;
  ResetDeviceInfo();

  const uint8_t probe = ProbeByte();
  ShowStep(EngineStep::Searching);
  SetBarState(bar, BarState::Paused);
  SetBarMaximum(bar, SearchTries);
  bool found = false;
  // Stops after the first acknowledged probe. Device info is cleared before each try, so what it
  // holds after the loop comes from the answering attempt only.
  for (int attempt = 0; attempt < SearchTries && !found; ++attempt) {
    ResetDeviceInfo();
    ShowTry(attempt, bar, statusBar);
    const int16_t r = SendCommandByte(probe, ProbeWaitMs);
    // A wait result at or below WaitAborted ends the whole search at once with SearchAborted; no
    // further attempt is made.
    if (r <= WaitAborted) {
      ReportError(r);
      SetBarPosition(bar, 0);
      return SearchAborted;
    }
    found = r == WaitAcknowledged;  // a refusal counts as no answer
  }
  SetBarState(bar, BarState::Normal);
  SetBarPosition(bar, 0);
  if (!found) {
    SetStatusText(statusBar, MessagePanel, "Device not Found");
    SetIdle();
    return SearchNoDevice;
  }
  ShowStep(EngineStep::DeviceFound);
  return SearchFound;
}

void ResetSearch() {
  NVariant = false;
  SkipStart = 0;
  SkipLength = 0;
}
