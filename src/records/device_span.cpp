/*
 * Takes a snapshot of the clocks and the line counters when a span starts. DeviceSpanSoFar reports
 * differences from that snapshot, so each device's figures cover only its own traffic. A Searching
 * step starts a span, and DeviceFound starts another at the device's answer.
 */
#include "records/device_span.h"

#include "platform/waiting.h"
#include "protocol/frames.h"
#include "records/board_record.h"
#include "serial/channel.h"

namespace {

struct SpanStart {
  int64_t monotonicUs = 0;
  int64_t unixMs = 0;
  bool deviceAnswered = false;
  int32_t frames = 0;
  int32_t resends = 0;
  int64_t bytesOut = 0;
  int64_t bytesIn = 0;
};
SpanStart start;

}  // namespace

void BeginDeviceSpan(bool deviceAnswered) {
  // The values must follow SpanStart's member order, because this is aggregate initialisation.
  start = {MonotonicUs(), UnixNowMs(), deviceAnswered, FramesSent, FramesResent, LineBytesOut,
           LineBytesIn};
}

void NoteDeviceSpanStep(EngineStep step) {
  if (step == EngineStep::Searching) BeginDeviceSpan(false);
  if (step == EngineStep::DeviceFound) BeginDeviceSpan(true);
}

DeviceSpan DeviceSpanSoFar() {
  DeviceSpan span;
  span.startUnixMs = start.unixMs;
  // Uses the monotonic clock, so a wall-clock change cannot alter durations. For example,
  // 2,500,000 µs gives 2.5 s.
  span.seconds = static_cast<double>(MonotonicUs() - start.monotonicUs) / 1e6;
  span.deviceAnswered = start.deviceAnswered;
  span.frames = FramesSent - start.frames;
  span.resends = FramesResent - start.resends;
  span.bytesOut = LineBytesOut - start.bytesOut;
  span.bytesIn = LineBytesIn - start.bytesIn;
  return span;
}

void ResetDeviceSpan() { start = {}; }
