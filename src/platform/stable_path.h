// The stable path of a serial device: the link udev makes for it in /dev/serial/by-id, named
// after the adapter's maker, product and serial number, whichever ttyUSB number the kernel
// gave it today. Linux only: Windows names its ports by COM number, and a port's lasting
// identity there is its device instance id (port discovery).
#pragma once

#include <string>

constexpr const char* SerialByIdFolder = "/dev/serial/by-id";

// The first link (in name order) in the folder that leads to the same device as the path;
// empty when there is none.
std::string StableDevicePath(const std::string& devicePath,
                             const std::string& folder = SerialByIdFolder);
