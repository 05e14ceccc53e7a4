// Giving a line back in a hurry: a program that ends at once (a second Ctrl-C) has no time to
// close its port properly, but must not leave it closed to others.
#pragma once

#include "platform/serial_device.h"

// Lets other programs open the device at once, although this process still holds it (a pty
// otherwise keeps its exclusive mode past our end). Safe in a signal handler; nothing
// happens for NoSerialHandle.
void ClearExclusiveUse(SerialHandle h);
