// Whether a serial device is there, without opening it (an opening may raise the modem
// lines, which resets some boards): for waiting until an adapter is plugged in.
#pragma once

// A device path: "/dev/ttyUSB0" or a link to one; on Windows "\\.\COM3" (or "COM3").
bool DevicePresent(const char* path);
