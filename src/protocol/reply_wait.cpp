#include "protocol/reply_wait.h"

#include <algorithm>

#include "platform/waiting.h"
#include "protocol/decoder.h"
#include "serial/channel.h"

int16_t ReplyDecoder() {
  const int16_t n = ReadPort();
  DecodeReplyBytes(RxBuffer, n);
  return n;
}

int16_t WaitReply(int milliseconds) {
  if (milliseconds < 5) return WaitTimedOut;
  const int64_t deadline = MonotonicUs() + int64_t{milliseconds} * 1000;
  for (;;) {
    // Window messages first, while the frame is still on the line, so that an answer is
    // decoded the moment it arrives.
    ProcessMessages();
    if (AbortRequested) {
      AbortRequested = false;
      return WaitAborted;
    }
    // Sleep until input arrives, 5 ms at the most, so the windows stay live.
    const int64_t leftUs = deadline - MonotonicUs();
    const int ready = WaitInput(
        CurrentPortHandle(), static_cast<int>(std::clamp<int64_t>((leftUs + 999) / 1000, 0, 5)));
    if (ready != 0) ReplyDecoder();  // a failure reads too: that is how a lost port shows
    if (AckReceived) {
      AckReceived = false;
      return WaitAcknowledged;
    }
    if (RefusalReceived) {
      RefusalReceived = false;
      return WaitRefused;
    }
    // A port that is gone (the device vanished) cannot answer any more.
    if (MonotonicUs() >= deadline || CurrentPortHandle() == NoSerialHandle) return WaitTimedOut;
  }
}

int16_t WaitQuietLine(int quietMs, int limitMs) {
  const int64_t deadline = MonotonicUs() + int64_t{limitMs} * 1000;
  int64_t quietSince = MonotonicUs();
  for (;;) {
    ProcessMessages();
    if (AbortRequested) {
      AbortRequested = false;
      return WaitAborted;
    }
    const int64_t now = MonotonicUs();
    if (now - quietSince >= int64_t{quietMs} * 1000 || now >= deadline ||
        CurrentPortHandle() == NoSerialHandle)
      return WaitTimedOut;
    if (WaitInput(CurrentPortHandle(), 5) != 0 && ReadPort() > 0) quietSince = MonotonicUs();
  }
}
