// The port namespace: links in the ports folder, the fixed table, and where the folder is.
#include "serial/port_names.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "support/pty_pair.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"

namespace {

// Turns a refusal into "(none)" so that a written path and a refused index compare in one
// EXPECT_EQ.
std::string DevicePath(int index) {
  char path[PATH_MAX];
  return PortDevicePath(index, path, sizeof path) == 0 ? path : "(none)";
}

// A ports folder with links to a real pty slave, to a regular file, a folder and nothing.
class PortNamesTest : public testing::Test {
 protected:
  // The ports folder is new for each test, so mkdir must succeed. The slave path is resolved with
  // realpath because linked indexes are expected to yield the resolved target.
  void SetUp() override {
    ASSERT_TRUE(pty.ok());
    ASSERT_FALSE(root.empty());
    ports = root + "/ports";
    ASSERT_EQ(mkdir(ports.c_str(), 0700), 0);
    file = root + "/plain-file";
    close(open(file.c_str(), O_CREAT | O_WRONLY, 0600));
    folder = root + "/a-folder";
    mkdir(folder.c_str(), 0700);
    char resolved[PATH_MAX];
    ASSERT_NE(realpath(pty.slavePath.c_str(), resolved), nullptr);
    device = resolved;
  }
  void Link(const std::string& name, const std::string& target) {
    ASSERT_EQ(symlink(target.c_str(), (ports + "/" + name).c_str()), 0) << name;
  }

  PtyPair pty;
  ScratchDir scratch;
  // Members are initialised in declaration order, so scratch is constructed before root reads its
  // path; moving root above scratch would read an unconstructed ScratchDir.
  const std::string root = scratch.path();
  std::string ports, file, folder, device;
};

TEST_F(PortNamesTest, IndexMapsToLinkOrFixedTable) {
  Link("COM3", pty.slavePath);    // index 2: a pty
  Link("com7", pty.slavePath);    // index 6: any letter case
  Link("COM2", file);             // index 1: a bad link hides /dev/ttyS1
  Link("COM5", folder);           // index 4
  Link("COM34", root + "/gone");  // index 33: dangling, hides /dev/ttyUSB1
  Link("COM9", pty.slavePath);    // index 8: the upper-case spelling wins ...
  Link("com9", file);
  Link("Com10", pty.slavePath);   // index 9: ... else the first in byte order
  Link("com10", file);
  Link("COM257", pty.slavePath);  // index 256: beyond the fixed table, linked
  ScopedEnv dir("TARVIK_PORTS_DIR", ports.c_str());

  const struct {
    int index;
    std::string expected;
  } cases[] = {
      {2, device},           {6, device},           {8, device},
      {9, device},           {256, device},         {1, "(none)"},
      {4, "(none)"},         {33, "(none)"},        {0, "/dev/ttyS0"},
      {31, "/dev/ttyS31"},   {32, "/dev/ttyUSB0"},  {63, "/dev/ttyUSB31"},
      {64, "/dev/ttyACM0"},  {95, "/dev/ttyACM31"}, {96, "(none)"},
      {255, "(none)"},       {-1, "(none)"},
  };
  // Index n stands for COM(n+1). Without a link, the table gives /dev/ttyS0–31 for 0–31,
  // /dev/ttyUSB0–31 for 32–63 and /dev/ttyACM0–31 for 64–95. So 33 would be /dev/ttyUSB1 if its
  // dangling link did not hide it. From 96 up there is no table entry, so only a link gives a
  // path.
  for (const auto& c : cases) EXPECT_EQ(DevicePath(c.index), c.expected) << "index " << c.index;

  // The link's own spelling is reported even when its target is bad. An index with no link returns
  // -1 and leaves the buffer empty.
  char name[16];
  ASSERT_EQ(PortLinkName(6, name, sizeof name), 0);
  EXPECT_STREQ(name, "com7");
  ASSERT_EQ(PortLinkName(8, name, sizeof name), 0);
  EXPECT_STREQ(name, "COM9");
  ASSERT_EQ(PortLinkName(1, name, sizeof name), 0);  // bad, but present
  EXPECT_STREQ(name, "COM2");
  EXPECT_EQ(PortLinkName(0, name, sizeof name), -1);
  EXPECT_STREQ(name, "");
}

TEST_F(PortNamesTest, FolderComesFromTarvikPortsDirThenXdgConfigHome) {
  // The same link, found through each way of naming the folder.
  const std::string config = root + "/config";
  ASSERT_EQ(system(("mkdir -p '" + config + "/tarvik/ports'").c_str()), 0);
  ASSERT_EQ(symlink(pty.slavePath.c_str(), (config + "/tarvik/ports/COM4").c_str()), 0);
  // Set with a trailing slash, yet the folder comes out as config + "/tarvik/ports" with no
  // doubled slash.
  ScopedEnv xdg("XDG_CONFIG_HOME", (config + "/").c_str());
  ScopedEnv home("HOME", "/home/ana");

  {
    ScopedEnv dir("TARVIK_PORTS_DIR", nullptr);
    EXPECT_EQ(std::string(PortsDirectory()), config + "/tarvik/ports");
    EXPECT_EQ(DevicePath(3), device);
  }
  {
    ScopedEnv dir("TARVIK_PORTS_DIR", "");  // empty counts as unset
    EXPECT_EQ(DevicePath(3), device);
  }
  {
    ScopedEnv dir("TARVIK_PORTS_DIR", (ports + "//").c_str());  // takes precedence
    EXPECT_EQ(std::string(PortsDirectory()), ports);
    // The fixture's ports folder has no COM4 link, so index 3 falls back to the table.
    EXPECT_EQ(DevicePath(3), "/dev/ttyS3");
  }
  {
    ScopedEnv dir("TARVIK_PORTS_DIR", nullptr);
    ScopedEnv relative("XDG_CONFIG_HOME", "relative/config");  // not absolute: ignored
    // With neither variable usable, the folder is HOME + "/.config/tarvik/ports".
    EXPECT_STREQ(PortsDirectory(), "/home/ana/.config/tarvik/ports");
  }
}

TEST_F(PortNamesTest, PathThatDoesNotFitIsRefused) {
  ScopedEnv dir("TARVIK_PORTS_DIR", ports.c_str());
  char path[13];
  EXPECT_EQ(PortDevicePath(32, path, 12), -1);  // "/dev/ttyUSB0" needs 13 bytes
  // A refusal still leaves an empty string in the buffer.
  EXPECT_STREQ(path, "");
  EXPECT_EQ(PortDevicePath(32, path, 13), 0);
  EXPECT_STREQ(path, "/dev/ttyUSB0");
  EXPECT_EQ(PortDevicePath(32, nullptr, 13), -1);
}

TEST(FixedPortIndex, ReadsFixedTableDeviceNames) {
  const struct {
    const char* path;
    int index;
  } cases[] = {
      {"/dev/ttyS0", 0},      {"/dev/ttyS31", 31},   {"/dev/ttyUSB0", 32},
      {"/dev/ttyUSB3", 35},   {"/dev/ttyACM31", 95}, {"/dev/ttyS32", -1},
      {"/dev/ttyS01", -1},    {"/dev/ttyUSB", -1},   {"/dev/ttyUSB3x", -1},
      {"/dev/ttyusb3", -1},   {"/dev/pts/3", -1},    {"ttyS0", -1},
      {"/dev/ttyS100", -1},   {nullptr, -1},
  };
  // Only exact table names count. A leading zero, a number past 31, lower case, a suffix, a
  // relative name or null all give -1.
  for (const auto& c : cases)
    EXPECT_EQ(FixedPortIndex(c.path), c.index) << (c.path ? c.path : "null");
}

TEST(ComNameIndex, ReadsComNamesInAnyCaseAndNothingElse) {
  const struct {
    const char* name;
    int index;
  } cases[] = {
      {"COM1", 0},     {"com5", 4},      {"Com33", 32},   {"COM256", 255},  {"COM999999", 999998},
      {"COM0", -1},    {"COM05", -1},    {"COM", -1},     {"COM5x", -1},    {"COM-5", -1},
      {"COM 5", -1},   {"CON5", -1},     {"C", -1},       {"", -1},         {"COM1000000", -1},
      {"/dev/ttyS0", -1}, {nullptr, -1},
  };
  // The index is the number minus one, for numbers 1 to 999999. Leading zeros, signs, spaces,
  // trailing characters and 1000000 give -1.
  for (const auto& c : cases) EXPECT_EQ(ComNameIndex(c.name), c.index) << (c.name ? c.name : "null");
}

TEST(FixedPortIndex, InvertsTheFixedTable) {
  ScratchDir empty;
  ScopedEnv dir("TARVIK_PORTS_DIR", empty.path());
  // An empty ports folder leaves every table entry unhidden, so each of the 96 device paths reads
  // back to its own index.
  for (int index = 0; index < 96; ++index) EXPECT_EQ(FixedPortIndex(DevicePath(index).c_str()), index);
}

}  // namespace
