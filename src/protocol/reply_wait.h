// Waiting for the device's answer: each poll reads what has arrived on the selected port and
// feeds it to the reply decoder, while the front end's messages are processed.
#pragma once

#include <cstdint>

// One poll of CurrentPort; the count of bytes read (and decoded).
int16_t ReplyDecoder();

enum WaitResult : int16_t { WaitTimedOut = 0, WaitAcknowledged = 1, WaitRefused = -1, WaitAborted = -2 };
// Waits up to milliseconds for an answer: 1 acknowledged, -1 refused, -2 user abort, 0 none.
// Under 5 ms it returns 0 at once without reading.
int16_t WaitReply(int milliseconds);
// Reads and throws away what arrives until nothing has come for quietMs, at most limitMs:
// 0, or -2 when the user stopped the wait.
int16_t WaitQuietLine(int quietMs, int limitMs);
