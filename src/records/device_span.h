// The span one device's line reports, shared by the tool's results and both programs'
// records: from a search's start, then from the device's answer, with the line's counters
// since then. An outcome found with no search under way (a port that cannot be used) starts
// a span of its own, so it never carries an earlier device's time, counters or identity.
#pragma once

#include <cstdint>

#include "view/view.h"

struct DeviceSpan {
  int64_t startUnixMs = 0;
  double seconds = 0;
  bool deviceAnswered = false;  // the device's identification belongs to this span
  int32_t frames = 0;
  int32_t resends = 0;
  int64_t bytesOut = 0;
  int64_t bytesIn = 0;
};

void BeginDeviceSpan(bool deviceAnswered);
// Searching begins a span, DeviceFound begins the device's.
void NoteDeviceSpanStep(EngineStep step);
DeviceSpan DeviceSpanSoFar();
void ResetDeviceSpan();
