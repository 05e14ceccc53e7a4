// Ports chosen by what they are rather than by the name the system gave them today: a USB
// adapter's vendor and product id and its serial number.
//
//   usb:A12345             the adapter with serial number A12345
//   usb:0403:6001          any adapter of vendor 0x0403, product 0x6001
//   usb:0403:6001:A12345   both
//
// Ids are four hexadecimal digits; serial numbers compare without regard to letter case.
#pragma once

#include <string>
#include <vector>

#include "serial/port_discovery.h"

struct UsbIdentity {
  int vendorId = -1;   // -1: any
  int productId = -1;  // -1: any
  std::string serialNumber;  // empty: any
};

constexpr const char* UsbIdentityPrefix = "usb:";

// 1 when text is a USB identity (parsed into *out), 0 when it is none (no "usb:" in front),
// -1 when it starts like one but does not parse (the reason in *error).
int ParseUsbIdentity(const std::string& text, UsbIdentity* out, std::string* error);

bool IdentityMatches(const UsbIdentity& identity, const PortCandidate& port);

// The ports of a listing that match.
std::vector<PortCandidate> MatchingPorts(const UsbIdentity& identity,
                                         const std::vector<PortCandidate>& ports);

// The USB serial number of the listed port that leads to a device (by its device path or its
// stable path); empty where none does or the port has none.
std::string UsbSerialOfDevice(const std::vector<PortCandidate>& ports, const std::string& device);

// The identity a port answers to, in the form above ("usb:0403:6001:A12345", without the
// serial number where it has none); empty for a port without USB identity.
std::string IdentityOf(const PortCandidate& port);

// Reads a Windows device instance id: "USB\VID_0403&PID_6001\A12345" (a USB serial device)
// or "FTDIBUS\VID_0403+PID_6001+A12345A\0000" (an FTDI adapter, whose driver adds the
// interface's letter to the serial number). The ids go into the port; the serial number
// only when the id carries one (Windows makes up an id with '&' in it when the device
// reports none). False when the id names no USB vendor and product.
bool ReadDeviceInstanceId(const std::string& instanceId, PortCandidate* port);
