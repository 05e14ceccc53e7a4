// The tarvik-devsim command line, the ports folder and the per-device file names.
#include <gtest/gtest.h>

#include "sim/options.h"

namespace {

using devsim::FaultKind;
using devsim::ParseOptions;

TEST(DevsimOptions, ValuesReachTheConfig) {
  // A value may come as the next argument or after '=', as --version=9 shows.
  const devsim::ParsedOptions p = ParseOptions(
      {"--chip", "0x48,0xFD,66", "--version=9", "--board", "3", "--prep", "0x10", "--no-vrecord",
       "--rtext", "Board A", "--skip", "0x100:32", "--probes", "C5,0xC6", "--answer-after", "4",
       "--port", "com7", "--ports-dir", "/tmp/p", "--line-rate", "--baud", "57600",
       "--block-write-us", "100", "--wide-block-write-us", "200", "--eeprom-write-us", "300",
       "--refuse", "3:2", "--drop", "2@5", "--late", "4:20", "--late-all", "7", "--garbage", "6:3",
       "--silent-after", "8", "--hangup-after", "9", "--dump", "d.hex", "--dump-bin", "d.bin",
       "--transcript", "t.jsonl", "--report", "r.json"});
  // ASSERT ends the test on a parse failure, so nothing below reads an unfilled config.
  ASSERT_TRUE(p.ok) << p.error;
  const devsim::ProgramOptions& o = p.options;
  const devsim::Config& c = o.device;
  EXPECT_EQ(c.chips, (std::vector<uint8_t>{0x48, 0xFD, 66}));
  EXPECT_EQ(c.version, 9);
  EXPECT_EQ(c.board, 3);
  EXPECT_EQ(c.preparation, 0x10);
  EXPECT_FALSE(c.vRecord);
  EXPECT_TRUE(c.rRecord);
  EXPECT_EQ(c.rText, "Board A");
  EXPECT_EQ(c.skipStart, 0x100);
  EXPECT_EQ(c.skipLength, 32);
  EXPECT_EQ(c.probes, (std::vector<uint8_t>{0xC5, 0xC6}));
  EXPECT_EQ(c.answerAfterProbes, 4);
  EXPECT_EQ(o.port, "com7");
  EXPECT_EQ(o.portsDir, "/tmp/p");
  EXPECT_TRUE(c.timeModel);
  // The byte time is 11e6 / baud microseconds, so 57600 baud gives about 190.97 us.
  EXPECT_NEAR(c.byteUs, 11e6 / 57600, 1e-9);
  EXPECT_EQ(c.pic18BlockWriteUs, 100);
  EXPECT_EQ(c.wideBlockWriteUs, 200);
  EXPECT_EQ(c.eepromByteWriteUs, 300);
  EXPECT_EQ(o.dumpHex, "d.hex");
  EXPECT_EQ(o.dumpBin, "d.bin");
  EXPECT_EQ(o.transcript, "t.jsonl");
  EXPECT_EQ(o.report, "r.json");

  struct Expected { FaultKind kind; int device, frame, count; int64_t delayUs; };
  // Faults keep their command-line order, and without D@ the device is 0. --refuse 3:2 gives frame
  // 3 with count 2, --late 4:20 gives frame 4 with 20 ms as 20000 us, and --late-all 7 gives frame
  // 0 with 7000 us.
  const std::vector<Expected> faults = {
      {FaultKind::Refuse, 0, 3, 2, 0},  {FaultKind::Drop, 2, 5, 1, 0},
      {FaultKind::Late, 0, 4, 1, 20000}, {FaultKind::Late, 0, 0, 1, 7000},
      {FaultKind::Garbage, 0, 6, 3, 0}, {FaultKind::Silent, 0, 8, 1, 0},
      {FaultKind::HangUp, 0, 9, 1, 0}};
  // The sizes are checked first, so the loop below cannot index past either vector.
  ASSERT_EQ(c.faults.size(), faults.size());
  for (size_t i = 0; i < faults.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(c.faults[i].kind, faults[i].kind);
    EXPECT_EQ(c.faults[i].device, faults[i].device);
    EXPECT_EQ(c.faults[i].frame, faults[i].frame);
    EXPECT_EQ(c.faults[i].count, faults[i].count);
    EXPECT_EQ(c.faults[i].delayUs, faults[i].delayUs);
  }
}

TEST(DevsimOptions, BadValuesAreRefusedWithTheOptionNamed) {
  // Each list must fail with its option named, including --prep with no value and --help given a
  // value.
  const std::vector<std::vector<std::string>> bad = {
      {"--chip", "0x148"}, {"--chip", "zz"}, {"--chip", "0x48,"}, {"--version", "-1"},
      {"--board", "256"}, {"--prep"}, {"--rtext", "1234567890123456789012345"},
      {"--skip", "5"}, {"--skip", "1:70000"}, {"--probes", "C2,XY"}, {"--answer-after", "x"},
      {"--port", "COM0"}, {"--port", "tty1"}, {"--baud", "0"}, {"--block-write-us", "1.5"},
      {"--refuse", "3"}, {"--refuse", "0:1"}, {"--drop", "2:1"}, {"--late", "x:3"},
      {"--garbage", "0@1:1"}, {"--hangup-after", ""}, {"--line-rate=1"}, {"--frobnicate"},
      // Numbers: no sign, no blanks, a prefix with digits after it, nothing too long.
      {"--version", "+5"}, {"--version", " 5"}, {"--version", "5 "}, {"--version", "0x"},
      {"--baud", "99999999999999999999"}, {"--late-all", "-5"},
      // Lists and ranges with a part missing or one too many.
      {"--chip", ",0x48"}, {"--probes", ""}, {"--skip", "1:2:3"}, {"--skip", ":5"},
      {"--refuse", "1@2@3:4"}, {"--late", "3:"}, {"--drop", "@3"},
      {"--rrecord-promise", "0"}, {"--cut-identification", "65"}, {"--dump", ""},
      {"--line-rate="}, {"--help=true"},
  };
  for (const std::vector<std::string>& args : bad) {
    SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
    const devsim::ParsedOptions p = ParseOptions(args);
    EXPECT_FALSE(p.ok);
    // For a --name=value argument only the part before '=' is looked for, so --line-rate=1 must
    // name --line-rate.
    const std::string name = args[0].substr(0, args[0].find('='));
    EXPECT_NE(p.error.find(name), std::string::npos) << p.error;
  }
}

TEST(DevsimOptions, NumbersAreDecimalUnlessTheyStartWith0x) {
  // "010" is ten, not eight; probe bytes are hexadecimal with or without 0x.
  const devsim::ParsedOptions p = ParseOptions(
      {"--version", "010", "--board=0x0A", "--prep", "0X1f", "--probes", "010,0x10,c5"});
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.options.device.version, 10);
  EXPECT_EQ(p.options.device.board, 10);
  // The 0X prefix is accepted in upper case too.
  EXPECT_EQ(p.options.device.preparation, 0x1F);
  EXPECT_EQ(p.options.device.probes, (std::vector<uint8_t>{0x10, 0x10, 0xC5}));
}

TEST(DevsimOptions, AValueIsTheNextArgumentWhateverItLooksLike) {
  // Once an option takes a value, the next argument is that value even when it starts with dashes,
  // and --report=a=b splits at the first '=' only.
  const devsim::ParsedOptions p =
      ParseOptions({"--rtext", "--board", "--ports-dir", "-x", "--transcript", "--", "--report=a=b",
                    "--version", "3", "--version=4"});
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.options.device.rText, "--board");
  EXPECT_EQ(p.options.portsDir, "-x");
  EXPECT_EQ(p.options.transcript, "--");
  EXPECT_EQ(p.options.report, "a=b");
  EXPECT_EQ(p.options.device.version, 4) << "the last one stands";

  // An empty value after "=" is a value: the next argument is an option again.
  const devsim::ParsedOptions empty = ParseOptions({"--rtext=", "--board", "3"});
  ASSERT_TRUE(empty.ok) << empty.error;
  EXPECT_EQ(empty.options.device.rText, "");
  EXPECT_TRUE(empty.options.device.rRecord);
  EXPECT_EQ(empty.options.device.board, 3);
}

TEST(DevsimOptions, TheFirstMistakeOnTheLineIsReportedInItsOwnWords) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--version", "x", "--frobnicate"}, "bad value 'x' for --version: expected a number 0-255"},
      {{"--frobnicate", "--version", "x"}, "unknown option '--frobnicate' (see --help)"},
      {{"--board", "1", "COM1", "--skip"}, "unknown option 'COM1' (see --help)"},
      {{"--board", "1", "--skip"}, "--skip needs a value: START:LENGTH, each 0-65535"},
      {{"--line-rate=", "--frobnicate"}, "--line-rate takes no value"},
      {{"--frobnicate=1", "--line-rate=1"}, "unknown option '--frobnicate=1' (see --help)"},
      {{"--board", "1", "--", "--line-rate"}, "unknown option '--' (see --help)"},
      {{"-x"}, "unknown option '-x' (see --help)"},
      {{"--hangup-after="}, "bad value '' for --hangup-after: expected [D@]K"},
  };
  // Only the first mistake on the line is reported, whether it is a bad value or an unknown
  // option. "--" is not an end of options, and a bare word counts as an unknown option.
  for (const auto& c : cases) {
    const devsim::ParsedOptions p = ParseOptions(c.args);
    EXPECT_FALSE(p.ok) << c.error;
    // The whole message must match, not just contain the option name.
    EXPECT_EQ(p.error, c.error);
  }
}

TEST(DevsimOptions, PortsFolderOptionDropsTrailingSlashes) {
  // Trailing slashes are dropped, but a lone "/" stays the root.
  EXPECT_EQ(devsim::PortsFolder("/opt//"), "/opt");
  EXPECT_EQ(devsim::PortsFolder("/"), "/");
}

TEST(DevsimOptions, SeveralDevicesWriteNumberedFiles) {
  // With one device the name is kept; with more, the device number counted from 1 is appended.
  EXPECT_EQ(devsim::DeviceFileName("d.hex", 1, 1), "d.hex");
  EXPECT_EQ(devsim::DeviceFileName("d.hex", 1, 3), "d.hex.1");
  EXPECT_EQ(devsim::DeviceFileName("d.hex", 3, 3), "d.hex.3");
}

}  // namespace
