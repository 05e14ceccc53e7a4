// Reading Intel HEX: the one reader behind the simulator's --load and the tests' reading of
// its dumps.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <fstream>

#include "sim/dump.h"
#include "sim/intel_hex.h"
#include "support/intel_hex.h"
#include "support/scratch_dir.h"

namespace {

using devsim::HexBytes;

// The temporary stream closes at the end of the statement, so the file is complete before it is
// read.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

TEST(IntelHex, ReadsDataUnderBothKindsOfExtendedAddress) {
  HexBytes bytes;
  std::string error;
  ASSERT_TRUE(devsim::ParseIntelHex(":02000A000102F1\r\n"           // at 0x000A, CR LF
                                    "\n"
                                    ":020000040001F9\n"             // linear: 0x10000 on
                                    ":01FFFF00AA57\n"
                                    ":020000021000EC\n"             // segment: 0x10000 on
                                    ":0400000500000000F7\n"         // start address: passed over
                                    ":0100010055A9\n"
                                    ":00000001FF\n"
                                    ":0100000099nonsense after the end\n",
                                    &bytes, &error))
      << error;
  // Linear 0x0001 sets base 0x10000, so offset 0xFFFF gives 0x1FFFF; segment 0x1000 gives 0x1000 ×
  // 16 = 0x10000 too, so offset 1 gives 0x10001. The start address record and the text after the
  // end record add nothing.
  EXPECT_EQ(bytes, (HexBytes{{0x0A, 0x01}, {0x0B, 0x02}, {0x1FFFF, 0xAA}, {0x10001, 0x55}}));
}

TEST(IntelHex, ReadsBackWhatTheSimulatorDumps) {
  devsim::DeviceMemory m;
  const uint8_t low[] = {0x01, 0x02, 0x03};
  const uint8_t high[] = {0xAA, 0xBB};
  m.writeFlash(0, low, 3);
  // Two bytes from 0xFFFF cross into 0x10000, so the dump needs an extended address record to
  // place the second byte.
  m.writeFlash(0xFFFF, high, 2);
  m.writeEeprom(5, 0x42);
  HexBytes bytes;
  std::string error;
  ASSERT_TRUE(devsim::ParseIntelHex(devsim::IntelHexText(m), &bytes, &error)) << error;
  // The EEPROM byte comes back above HexEepromBase, away from flash.
  EXPECT_EQ(bytes, (HexBytes{{0, 1}, {1, 2}, {2, 3}, {0xFFFF, 0xAA}, {0x10000, 0xBB},
                             {devsim::HexEepromBase + 5, 0x42}}));
}

TEST(IntelHex, AnUnsoundRecordIsRefusedWithItsLineAndReason) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {":0100000055AB\n:00000001FF\n", "line 1: bad checksum AB, the record's bytes give AA"},
      {":00000001FF\n0100000055AA\n", ""},  // nothing is read after the end record
      {":0100000055AA\n0100000055AA\n", "line 2: not an Intel HEX record (no ':' at the start)"},
      {":01000000G5AA\n", "line 1: not an Intel HEX record (a character that is not a hexadecimal digit)"},
      {":0200000055A9\n", "line 1: the record's length does not match its byte count"},
      {":0100000055AA0\n", "line 1: the record's length does not match its byte count"},
      {":00000001\n", "line 1: the record's length does not match its byte count"},
      {":0100000455A6\n", "line 1: an extended address record whose length is not 2"},
      {":00000006FA\n", "line 1: unknown record type 06"},
      {":0100000055AA\n", "no end record: the file stops short"},
      {"", "no end record: the file stops short"},
  };
  for (const auto& c : cases) {
    HexBytes bytes;
    std::string error;
    // An empty expected error marks the one case that must succeed, because text after the end
    // record is never read.
    EXPECT_EQ(devsim::ParseIntelHex(c.text, &bytes, &error), *c.error == '\0') << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(IntelHex, LoadPutsEepromBytesInTheirCellsAndRefusesBytesBeyond) {
  ScratchDir dir;
  devsim::DeviceMemory m;
  std::string error;
  // The linear record sets base 0xF00000, so offset 0x00FF puts 0x42 in EEPROM cell 0xFF, while
  // 0x77 goes to flash 0x10.
  WriteText(dir.file("ok.hex"), ":01001000" "77" "78\n:0200000400F00A\n:0100FF0042BE\n:00000001FF\n");
  ASSERT_TRUE(devsim::ReadIntelHex(dir.file("ok.hex"), &m, &error)) << error;
  EXPECT_EQ(m.flashByte(0x10), 0x77);
  EXPECT_EQ(m.eepromByte(0xFF), 0x42);
  // Counting both kinds of memory shows that nothing else was written.
  EXPECT_EQ(m.flashBytesWritten() + m.eepromBytesWritten(), 2u);

  // 0xF00100 would be cell 0 again if taken modulo 256.
  WriteText(dir.file("past.hex"), ":0200000400F00A\n:0101000042BC\n:00000001FF\n");
  devsim::DeviceMemory untouched;
  EXPECT_FALSE(devsim::ReadIntelHex(dir.file("past.hex"), &untouched, &error));
  EXPECT_EQ(error, dir.file("past.hex") + ": a byte at 0xF00100, past the EEPROM's 256 cells");
  // The refused file changes no cell, so cell 0 still has no value.
  EXPECT_FALSE(untouched.eepromByte(0).has_value());
}

TEST(IntelHex, ATestReadingABadFileFailsAndSaysWhy) {
  ScratchDir dir;
  WriteText(dir.file("bad.hex"), ":0100000055AB\n:00000001FF\n");
  // The vector is filled beforehand, so the empty result shows that the helper replaced it on
  // failure.
  HexBytes bytes{{1, 1}};
  EXPECT_NONFATAL_FAILURE(bytes = ReadIntelHex(dir.file("bad.hex")), "bad.hex: line 1: bad checksum");
  EXPECT_TRUE(bytes.empty());
  // A file that cannot be opened also fails the test, with its own wording.
  EXPECT_NONFATAL_FAILURE(ReadIntelHex(dir.file("missing.hex")), "cannot read");
}

}  // namespace
