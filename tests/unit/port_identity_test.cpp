// Ports by what they are: the identity forms --port takes, which ports an identity matches,
// and the USB identity read from a Windows device instance id.
#include "serial/port_identity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Port and friendly name are both the given name and the device path is under /dev; -1 ids or an
// empty serial stand for what a device does not report.
PortCandidate Usb(const std::string& name, int vendor, int product, const std::string& serial) {
  PortCandidate p{name, name, "/dev/" + name};
  p.vendorId = vendor;
  p.productId = product;
  p.serialNumber = serial;
  return p;
}

TEST(UsbIdentity, ParsesEachFormAndRefusesWhatOnlyLooksLikeOne) {
  const struct {
    const char* text;
    int parsed;  // 1 identity, 0 none, -1 malformed
    int vendor, product;
    const char* serial;
  } cases[] = {
      {"usb:A12345", 1, -1, -1, "A12345"},
      {"USB:A12345", 1, -1, -1, "A12345"},
      {"usb:0403:6001", 1, 0x0403, 0x6001, ""},
      {"usb:0403:6001:A12345", 1, 0x0403, 0x6001, "A12345"},
      {"usb:04aB:60Ff:x", 1, 0x04AB, 0x60FF, "x"},
      {"COM3", 0, -1, -1, ""},
      {"/dev/ttyUSB0", 0, -1, -1, ""},
      {"usb:", -1, -1, -1, ""},
      {"usb:0403:60G1", -1, -1, -1, ""},
      {"usb:403:6001", -1, -1, -1, ""},
      {"usb:0403:6001:", -1, -1, -1, ""},
      {"usb:0403:6001:A1:B2", -1, -1, -1, ""},
      {"usb:A1 2", -1, -1, -1, ""},
  };
  // A malformed form must echo the whole input in its error. For example, "usb:403:6001" fails on
  // a three-digit vendor, and "usb:0403:6001:" fails on an empty serial after the last colon.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    UsbIdentity id;
    std::string error;
    EXPECT_EQ(ParseUsbIdentity(c.text, &id, &error), c.parsed);
    if (c.parsed < 0) {
      EXPECT_NE(error.find(c.text), std::string::npos) << error;
    }
    // A 0 result (a plain name such as COM3 or a device path) and a -1 result leave no identity to
    // compare, so only parsed cases have their fields checked.
    if (c.parsed <= 0) continue;
    EXPECT_EQ(id.vendorId, c.vendor);
    EXPECT_EQ(id.productId, c.product);
    EXPECT_EQ(id.serialNumber, c.serial);
  }
}

TEST(UsbIdentity, MatchesEveryPortThatFitsWhatItNames) {
  // An FT2232 has two ports with one serial number; a CH340 reports none.
  const std::vector<PortCandidate> ports = {
      Usb("ttyUSB0", 0x0403, 0x6001, "A12345"), Usb("ttyUSB1", 0x0403, 0x6010, "FT2X"),
      Usb("ttyUSB2", 0x0403, 0x6010, "FT2X"), Usb("ttyUSB3", 0x1a86, 0x7523, ""),
      PortCandidate{"COM1", "COM1", "/dev/ttyS0"}};
  const struct {
    const char* identity;
    std::vector<std::string> matched;
  } cases[] = {
      {"usb:a12345", {"ttyUSB0"}},
      {"usb:0403:6001:A12345", {"ttyUSB0"}},
      {"usb:0403:6001:FT2X", {}},
      {"usb:FT2X", {"ttyUSB1", "ttyUSB2"}},
      {"usb:0403:6010", {"ttyUSB1", "ttyUSB2"}},
      {"usb:1a86:7523", {"ttyUSB3"}},
      {"usb:NONE", {}},
  };
  // "usb:a12345" matching ttyUSB0 shows the serial compares without regard to case.
  // "usb:0403:6001:FT2X" matching nothing shows every named part must fit. "usb:FT2X" gives both
  // ports of the dual device in list order.
  for (const auto& c : cases) {
    UsbIdentity id;
    std::string error;
    ASSERT_EQ(ParseUsbIdentity(c.identity, &id, &error), 1) << c.identity;
    std::vector<std::string> matched;
    for (const PortCandidate& p : MatchingPorts(id, ports)) matched.push_back(p.portName);
    EXPECT_EQ(matched, c.matched) << c.identity;
  }
  // The fullest form a port supports: vendor, product and serial; vendor and product alone when
  // the serial is empty (ports[3]); and an empty string for a port with no USB ids, such as COM1.
  EXPECT_EQ(IdentityOf(ports[0]), "usb:0403:6001:A12345");
  EXPECT_EQ(IdentityOf(ports[3]), "usb:1a86:7523");
  EXPECT_EQ(IdentityOf(ports[4]), "");
}

TEST(UsbIdentity, TheSerialNumberOfADeviceIsFoundByItsPathOrStablePath) {
  PortCandidate byId = Usb("ttyUSB0", 0x0403, 0x6001, "A12345");
  byId.stablePath = "/dev/serial/by-id/usb-FTDI_FT232R_A12345-if00-port0";
  // A serial is found when the path equals either a candidate's device path or its stable path. A
  // matched device with no serial, and a path no candidate has, both give an empty string.
  const std::vector<PortCandidate> ports = {Usb("ttyS0", -1, -1, ""), byId,
                                            Usb("ttyUSB1", 0x1a86, 0x7523, "")};
  EXPECT_EQ(UsbSerialOfDevice(ports, "/dev/ttyUSB0"), "A12345");
  EXPECT_EQ(UsbSerialOfDevice(ports, byId.stablePath), "A12345");
  EXPECT_EQ(UsbSerialOfDevice(ports, "/dev/ttyUSB1"), "");
  EXPECT_EQ(UsbSerialOfDevice(ports, "/dev/ttyUSB9"), "");
  EXPECT_EQ(UsbSerialOfDevice({PortCandidate{"COM1", "COM1"}}, ""), "");  // no device, no match
}

TEST(UsbIdentity, ReadsWindowsDeviceInstanceIds) {
  const struct {
    const char* id;
    bool read;
    int vendor, product;
    const char* serial;
  } cases[] = {
      {"USB\\VID_0403&PID_6001\\A12345", true, 0x0403, 0x6001, "A12345"},
      {"FTDIBUS\\VID_0403+PID_6001+A12345A\\0000", true, 0x0403, 0x6001, "A12345"},
      {"USB\\VID_2341&PID_0043\\6&2A1B3C4D&0&2", true, 0x2341, 0x0043, ""},  // made up by Windows
      {"USB\\VID_2341&PID_8036&MI_00\\7&1234&0&0000", true, 0x2341, 0x8036, ""},
      {"ACPI\\PNP0501\\1", false, -1, -1, ""},
      {"USB", false, -1, -1, ""},
  };
  // Vendor and product come from VID_ and PID_ joined by '&' or by '+'. In the '+' form, "A12345A"
  // yields the serial "A12345". A last part holding '&' gives no serial. For ids that are not
  // read, the candidate keeps its start values of -1, -1 and "".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    PortCandidate p{"COM3", "COM3"};
    EXPECT_EQ(ReadDeviceInstanceId(c.id, &p), c.read);
    EXPECT_EQ(p.vendorId, c.vendor);
    EXPECT_EQ(p.productId, c.product);
    EXPECT_EQ(p.serialNumber, c.serial);
  }
}

}  // namespace
