// The platform's file functions: the stable path of a device, found through a by-id folder.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <string>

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

}  // namespace
