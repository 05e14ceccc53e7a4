/*
 * Turns a port's text into a request (a COM index, a device path or a USB identity), finds that
 * port among the ones present, and hands it to the serial layer. The calls go in order:
 * ReadPortRequest, then LocatePort, then UsePortAt. The ports present come from the system, or
 * from a file of JSON lines when TARVIK_PORT_LISTING names one.
 */
#include "cli/port_choice.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/device_presence.h"
#include "serial/channel.h"
#include "serial/port_names.h"

namespace {

int IdOf(const nlohmann::json& entry, const char* key) {
  const std::string text = entry.value(key, "");
  // An id must be exactly four hex digits: "0403" gives 1027, and a missing, shorter or non-hex
  // value gives -1.
  if (text.size() != 4) return -1;
  char* end = nullptr;
  const long id = std::strtol(text.c_str(), &end, 16);
  return *end == '\0' ? static_cast<int>(id) : -1;
}

std::string Text(const nlohmann::json& entry, const char* key) {
  const auto found = entry.find(key);
  return found != entry.end() && found->is_string() ? found->get<std::string>() : "";
}

// The listing file: one port per line, as --list-ports --json writes them.
std::vector<PortCandidate> ListingFile(const std::string& path) {
  std::vector<PortCandidate> ports;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    // Parsing runs without exceptions. A bad line yields a discarded value rather than an object,
    // and is skipped like a line without a port.
    const nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
    if (!e.is_object() || Text(e, "port").empty()) continue;
    PortCandidate p{Text(e, "port"), Text(e, "port"), Text(e, "device"), Text(e, "description")};
    p.vendorId = IdOf(e, "vendorId");
    p.productId = IdOf(e, "productId");
    p.serialNumber = Text(e, "serialNumber");
    p.manufacturer = Text(e, "manufacturer");
    p.product = Text(e, "product");
    p.stablePath = Text(e, "stablePath");
    ports.push_back(p);
  }
  return ports;
}

std::string PortPath(int index) {
  char path[512] = "";
  return PortDevicePath(index, path, sizeof path) == 0 ? path : "";
}

}  // namespace

bool ReadPortRequest(const std::string& text, PortRequest* out, std::string* error) {
  PortRequest request;
  request.text = text;
  // Negative means a malformed usb: text, positive means a USB identity, and zero means some other
  // form.
  const int usb = ParseUsbIdentity(text, &request.identity, error);
  if (usb < 0) return false;
  request.usb = usb > 0;
  const int index = ComNameIndex(text.c_str());
  // A COM name is taken only below MaxPortIndex, because that index is kept for device paths; any
  // text with a slash or backslash is a path.
  if (!request.usb && index >= 0 && index < MaxPortIndex) {
    request.index = index;
  } else if (!request.usb && text.find_first_of("/\\") != std::string::npos) {
    request.path = text;
  } else if (!request.usb) {
    *error = "not a port: " + text + " (give COM<n>, a device path or usb:...)";
    return false;
  }
  *out = request;
  return true;
}

PortRequest RememberedPortRequest(int index) {
  PortRequest request;
  request.index = index;
  request.text = ComName(index);
  return request;
}

std::vector<PortCandidate> PortsPresent() {
  const char* listing = std::getenv("TARVIK_PORT_LISTING");
  if (listing != nullptr && *listing != '\0') return ListingFile(listing);
  std::vector<PortCandidate> ports;
  SystemPortEnumeration(&ports);
  return ports;
}

PortPlace LocatePort(const PortRequest& request) {
  PortPlace place;
  if (request.usb) {
    const std::vector<PortCandidate> present = PortsPresent();
    const std::vector<PortCandidate> matches = MatchingPorts(request.identity, present);
    // No match reports Absent, with every present port as a candidate for the message; several
    // matches report Ambiguous, with just the matches.
    if (matches.size() != 1) {
      place.found = matches.empty() ? PortFound::Absent : PortFound::Ambiguous;
      place.candidates = matches.empty() ? present : matches;
      return place;
    }
    place.device = matches[0].devicePath;
    place.usbSerial = matches[0].serialNumber;
  } else {
    place.device = request.index >= 0 ? PortPath(request.index) : request.path;
  }
  // A port without a device path, or whose device is not there, is returned without being marked
  // Here.
  if (place.device.empty() || !DevicePresent(place.device.c_str())) return place;
  place.found = PortFound::Here;
  // For COM names and paths, the USB serial number is looked up from the device path.
  if (!request.usb) place.usbSerial = UsbSerialOfDevice(PortsPresent(), place.device);
  return place;
}

void UsePortAt(const PortRequest& request, const PortPlace& place) {
  if (!request.usb && request.path.empty()) {
    UsePort(static_cast<int16_t>(request.index));  // negative: no port, the search says so
    return;
  }
  // A device path takes the one index no COM name reaches.
  AssignPortDevice(MaxPortIndex, place.device.empty() ? request.path.c_str() : place.device.c_str());
  UsePort(MaxPortIndex);
}

std::string IdText(int id) {
  if (id < 0) return "";
  char text[8];
  // Masked to 16 bits and zero-padded: 1027 gives "0403", and a negative id gives no text.
  std::snprintf(text, sizeof text, "%04x", id & 0xFFFF);
  return text;
}

std::string CandidateLine(const PortCandidate& port) {
  std::string line = port.portName + "  " + port.devicePath;
  const std::string identity = IdentityOf(port);
  line += "  " + (identity.empty() ? std::string("(no USB identity)") : identity);
  if (!port.description.empty()) line += "  " + port.description;
  return line;
}
