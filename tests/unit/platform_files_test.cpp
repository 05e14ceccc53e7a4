// The platform's file functions: the stable path of a device, found through a by-id folder;
// appends to a shared file.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "platform/shared_file.h"
#include "platform/stable_path.h"
#include "support/child_process.h"
#include "support/scratch_dir.h"

namespace {

TEST(StablePath, IsTheLinkThatLeadsToTheSameDevice) {
  ScratchDir dir;
  const std::string byId = dir.file("by-id");
  ASSERT_EQ(mkdir(byId.c_str(), 0700), 0);
  ASSERT_EQ(symlink("/dev/zero", (byId + "/usb-Maker_Zero_Z1-if00-port0").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", (byId + "/usb-Maker_Null_N1-if00-port0").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", (byId + "/usb-Maker_Null_N1-if01-port0").c_str()), 0);
  ASSERT_EQ(symlink(dir.file("gone").c_str(), (byId + "/usb-Maker_Gone-if00").c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", dir.file("zero").c_str()), 0);

  EXPECT_EQ(StableDevicePath("/dev/null", byId), byId + "/usb-Maker_Null_N1-if00-port0");
  EXPECT_EQ(StableDevicePath(dir.file("zero"), byId), byId + "/usb-Maker_Zero_Z1-if00-port0");
  EXPECT_EQ(StableDevicePath("/dev/full", byId), "");
  EXPECT_EQ(StableDevicePath(dir.file("gone"), byId), "");
  EXPECT_EQ(StableDevicePath("/dev/null", dir.file("no-such-folder")), "");
}

// A line the file cannot take in full (here a size limit stops it half-way, as a full disk
// does) is taken back: the next line starts on a line of its own.
TEST(SharedFile, ALineWrittenInPartIsTakenBack) {
  ScratchDir dir;
  const std::string path = dir.file("record.csv");
  std::string error;
  ASSERT_EQ(AppendToSharedFile(path, "h\n", "first\n", 100, &error), 0) << error;
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int refused = AppendToSharedFile(path, "h\n", "a line longer than the limit\n", 100, &error);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(refused, -1);
  EXPECT_NE(error.find(path), std::string::npos) << error;
  ASSERT_EQ(AppendToSharedFile(path, "h\n", "third\n", 100, &error), 0) << error;
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "h\nfirst\nthird\n");
}

}  // namespace
