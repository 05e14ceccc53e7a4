// The ports the tool is asked for, and where each is now: a COM name, a device path (a
// by-id link too) or a USB identity, found afresh before every search, so that a port
// whose adapter came back under another ttyUSB number is found under its new one.
#pragma once

#include <string>
#include <vector>

#include "serial/port_discovery.h"
#include "serial/port_identity.h"

struct PortRequest {
  std::string text;   // as the user gave it ("COM3" for the remembered port COM3)
  int index = -1;     // a COM name's port index
  std::string path;   // a device path
  bool usb = false;   // a USB identity
  UsbIdentity identity;
};

// Reads a --port value; false with the reason when it names no port.
bool ReadPortRequest(const std::string& text, PortRequest* out, std::string* error);
// The remembered port of the window, by its index (negative: none).
PortRequest RememberedPortRequest(int index);

// The ports present as the tool sees them: the system's listing, or the file named by
// TARVIK_PORT_LISTING in its place (the JSON Lines of --list-ports --json: a line's
// identities tried away from its adapters, and the tests' fixtures).
std::vector<PortCandidate> PortsPresent();

enum class PortFound { Here, Absent, Ambiguous };

struct PortPlace {
  PortFound found = PortFound::Absent;
  std::string device;     // its device path; for an absent COM name, where it would be
  std::string usbSerial;  // the adapter's serial number where the listing knows it
  // A USB identity that matched none: every port present; several: those it matched.
  std::vector<PortCandidate> candidates;
};

// Where the port is now. A COM name or a path is Here when its device is present.
PortPlace LocatePort(const PortRequest& request);
// Makes the engine use the port: its COM index, or its device path under the one index no
// COM name reaches.
void UsePortAt(const PortRequest& request, const PortPlace& place);

// A port of the listing in one line: "COM33  /dev/ttyUSB0  usb:0403:6001:A12345  FT232R".
std::string CandidateLine(const PortCandidate& port);
// "0403", or "" for an unknown id.
std::string IdText(int id);
