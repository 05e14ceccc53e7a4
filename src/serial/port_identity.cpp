/*
 * Turns "usb:" texts into a UsbIdentity, checks identities against listed PortCandidates, and
 * builds a port's identity text back in the same VVVV:PPPP:SERIAL field order.
 * ReadDeviceInstanceId fills a candidate's vendor id, product id and serial number from a Windows
 * instance id. A parse writes *out only when it succeeds. An id of -1 or an empty serial number in
 * an identity matches anything.
 */
#include "serial/port_identity.h"

#include <cctype>
#include <cstdio>

namespace {

// Always returns at least one part, keeping empty fields: "" gives {""} and "a::b" gives
// {"a","","b"}. On the last part at is npos, so substr takes the rest of the text.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// Four hexadecimal digits, or -1.
int HexId(const std::string& text) {
  // Only exactly four digits are accepted, in either letter case: "0403" gives 1027 and "6001"
  // gives 24577.
  if (text.size() != 4) return -1;
  int value = 0;
  for (const char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return -1;
    value = value * 16 + (std::isdigit(static_cast<unsigned char>(c))
                              ? c - '0'
                              : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
  }
  return value;
}

bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Rejects an empty text, blanks, control characters and DEL; bytes of 0x80 and above pass, so
// UTF-8 text is accepted.
bool PrintableSerial(const std::string& text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return false;
  return true;
}

// The id after a key such as "VID_" in an instance id's part, or -1.
int IdAfter(const std::string& part, const char* key) {
  // The +4 skips a four-character key such as "VID_" or "PID_". In "VID_0403&PID_6001" the key
  // "PID_" yields "6001"; fewer than four characters after the key give -1.
  const size_t at = part.find(key);
  return at == std::string::npos ? -1 : HexId(part.substr(at + 4, 4));
}

std::string Hex4(int id) {
  char text[8];
  // Masked to 16 bits and written in lower case: 1027 gives "0403".
  std::snprintf(text, sizeof text, "%04x", id & 0xFFFF);
  return text;
}

}  // namespace

int ParseUsbIdentity(const std::string& text, UsbIdentity* out, std::string* error) {
  const std::string prefix = UsbIdentityPrefix;
  // Text shorter than the prefix yields itself, fails the size check, and counts as no identity
  // (0), not as a failed one.
  if (!SameText(text.substr(0, prefix.size()), prefix)) return 0;
  const std::vector<std::string> fields = Split(text.substr(prefix.size()), ':');
  UsbIdentity identity;
  const auto fail = [&](const std::string& why) {
    *error = "not a USB identity: " + text + " (" + why +
             "; give usb:SERIAL, usb:VVVV:PPPP or usb:VVVV:PPPP:SERIAL)";
    return -1;
  };
  // One field is the whole remainder taken as the serial number. "usb:" alone gives one empty
  // field, which is rejected below.
  if (fields.size() == 1) {
    identity.serialNumber = fields[0];
  } else if (fields.size() == 2 || fields.size() == 3) {
    identity.vendorId = HexId(fields[0]);
    identity.productId = HexId(fields[1]);
    if (identity.vendorId < 0 || identity.productId < 0)
      return fail("vendor and product ids are four hexadecimal digits");
    if (fields.size() == 3) {
      identity.serialNumber = fields[2];
      if (identity.serialNumber.empty()) return fail("the serial number is empty");
    }
  } else {
    return fail("too many fields");
  }
  // Two fields carry no serial number and need no check. One or three fields need a printable
  // serial number.
  if (fields.size() != 2 && !PrintableSerial(identity.serialNumber))
    return fail(identity.serialNumber.empty() ? "the serial number is empty"
                                              : "a serial number has no blanks or control "
                                                "characters");
  *out = identity;
  return 1;
}

bool IdentityMatches(const UsbIdentity& identity, const PortCandidate& port) {
  // An identity id of -1 matches any port. A port whose id is unknown (-1) fails any given id.
  if (identity.vendorId >= 0 && identity.vendorId != port.vendorId) return false;
  if (identity.productId >= 0 && identity.productId != port.productId) return false;
  if (!identity.serialNumber.empty() && !SameText(identity.serialNumber, port.serialNumber))
    return false;
  return true;
}

std::vector<PortCandidate> MatchingPorts(const UsbIdentity& identity,
                                         const std::vector<PortCandidate>& ports) {
  std::vector<PortCandidate> found;
  for (const PortCandidate& p : ports)
    if (IdentityMatches(identity, p)) found.push_back(p);
  return found;
}

std::string UsbSerialOfDevice(const std::vector<PortCandidate>& ports, const std::string& device) {
  // Returning early on an empty device keeps a port with an empty stable path from matching.
  if (device.empty()) return "";
  for (const PortCandidate& p : ports)
    if (!p.devicePath.empty() && (p.devicePath == device || p.stablePath == device))
      return p.serialNumber;
  return "";
}

std::string IdentityOf(const PortCandidate& port) {
  std::string text;
  // Both ids are needed for the id part. A port with only a serial number gives "usb:A12345".
  if (port.vendorId >= 0 && port.productId >= 0)
    text = Hex4(port.vendorId) + ":" + Hex4(port.productId);
  if (!port.serialNumber.empty()) text += (text.empty() ? "" : ":") + port.serialNumber;
  return text.empty() ? text : UsbIdentityPrefix + text;
}

bool ReadDeviceInstanceId(const std::string& instanceId, PortCandidate* port) {
  // "USB\VID_0403&PID_6001\A12345" splits into "USB", "VID_0403&PID_6001" and "A12345".
  const std::vector<std::string> parts = Split(instanceId, '\\');
  if (parts.size() < 2) return false;
  const int vendor = IdAfter(parts[1], "VID_");
  const int product = IdAfter(parts[1], "PID_");
  if (vendor < 0 || product < 0) return false;
  port->vendorId = vendor;
  port->productId = product;
  if (SameText(parts[0], "FTDIBUS")) {
    // VID_0403+PID_6001+A12345A: the serial number and the interface's letter.
    const std::vector<std::string> fields = Split(parts[1], '+');
    // "A12345A" loses its last letter and becomes "A12345". A length above one keeps the result
    // non-empty.
    if (fields.size() == 3 && fields[2].size() > 1)
      port->serialNumber = fields[2].substr(0, fields[2].size() - 1);
  } else if (parts.size() == 3 && parts[2].find('&') == std::string::npos &&
             PrintableSerial(parts[2])) {
    port->serialNumber = parts[2];
  }
  return true;
}
