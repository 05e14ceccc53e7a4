// The "TRI" build ("KAP TRI 01.00.00"): the Upgrade window in multi-image mode, with images
// for chips 0xFD (slot 7), 0x48 (slot 9) and 0x42 (slot 0), against a line that carries
// three devices one after another, in virtual time.
#include <algorithm>

#include "forms/main_windows.h"
#include "forms/session.h"
#include "protocol/decoder.h"
#include "protocol/run.h"
#include "support/built_in_image.h"
#include "support/forms_fixture.h"

namespace {

using MultiImageTest = FormsTest;

const struct {
  uint8_t chip;
  int slot;
} Devices[] = {{0xFD, 7}, {0x48, 9}, {0x42, 0}};

// Taken before a run writes its reset vector into the images.
std::vector<RunInput> BuiltInImages() {
  std::vector<RunInput> images;
  for (const auto& d : Devices) images.push_back(BuiltInImage(d.chip, d.slot));
  return images;
}

// Every device holds its own chip's image.
void ExpectEveryDeviceWritten(const devsim::Device& device, const std::vector<RunInput>& images) {
  for (size_t k = 0; k < images.size(); ++k)
    EXPECT_EQ(CompareWithDevice(ExpectRun(images[k]), device, static_cast<int>(k) + 1), "")
        << "device " << k + 1;
}

// After slot 9's image the run waits 2 s before the loop searches again.
devsim::Config ThreeDevices() {
  devsim::Config config;
  config.chips = {0xFD, 0x48, 0x42};
  return config;
}

size_t BlocksOf(const devsim::Device& device, int number) {
  const auto& t = device.transcript();
  return static_cast<size_t>(std::count_if(t.begin(), t.end(), [&](const auto& e) {
    return e.device == number && e.kind == "block";
  }));
}

TEST_F(MultiImageTest, CreationShowsTheImageBarAndNarrowsTheSearchBar) {
  open(FormId::Form5);
  EXPECT_EQ(kit.at(TForm5::Self).text, "Upgrade 1.1 -   KAP TRI 01.00.00   - Jun 30 2016");
  EXPECT_TRUE(MultiImageMode);
  EXPECT_TRUE(kit.showing(TForm5::ProgressBar2));
  const Rect search = kit.at(TForm5::ProgressBar1).bounds;
  const Rect images = kit.at(TForm5::ProgressBar2).bounds;
  EXPECT_EQ(images.width, 158);
  EXPECT_EQ(images.left - search.right(), TForm5::ImageBarGap);
  EXPECT_EQ(TForm5::ImageBarGap, 5);
  EXPECT_EQ(images.top, search.top);
}

TEST_F(MultiImageTest, OneStartWritesEveryDeviceInTurnAndCountsTheImages) {
  const std::vector<RunInput> images = BuiltInImages();
  const devsim::Device& device = connect(ThreeDevices());
  open(FormId::Form5);
  ASSERT_TRUE(kit.pressFocused());
  const RecordedControl& bar = kit.at(TForm5::ProgressBar2);
  EXPECT_EQ(bar.positions, (std::vector<int>{0, 2, 3, 4}));
  EXPECT_EQ(bar.maximum, 4);
  EXPECT_EQ(kit.panel(TForm5::StatusBar1, 1), "Program OK");
  EXPECT_FALSE(EngineBusy());
  EXPECT_TRUE(IdleWithStartFocused(kit, Upgrade));
  ExpectEveryDeviceWritten(device, images);
}

TEST_F(MultiImageTest, AStartInThePauseBetweenImagesIsIgnored) {
  const std::vector<RunInput> images = BuiltInImages();
  const devsim::Device& device = connect(ThreeDevices());
  open(FormId::Form5);
  // Between two images the window is idle, START shown and focused, while the loop is
  // still on the stack.
  bool pressed = false;
  link.when(
      [&] {
        return EngineBusy() && kit.showing(TForm5::Button1) &&
               kit.panel(TForm5::StatusBar1, 1) == "Program OK";
      },
      [&] {
        EXPECT_TRUE(IdleWithStartFocused(kit, Upgrade));
        pressed = kit.pressFocused();
      });
  // Should a second loop start anyway, it re-arms the images and writes the last device
  // again and again: stop it once that device has had more blocks than one image's.
  const size_t lastDeviceBlocks = ExpectRun(images[2]).frames.size();
  link.when([&] { return BlocksOf(device, 3) > lastDeviceBlocks; },
            [] { AbortRequested = true; });
  ASSERT_TRUE(kit.pressFocused());
  EXPECT_TRUE(pressed);
  EXPECT_EQ(kit.at(TForm5::ProgressBar2).positions, (std::vector<int>{0, 2, 3, 4}));
  EXPECT_EQ(kit.panel(TForm5::StatusBar1, 1), "Program OK");
  ExpectEveryDeviceWritten(device, images);
}

TEST_F(MultiImageTest, AStopOnTheSecondDeviceLeavesTheImageBarAtTheFirstImage) {
  const devsim::Device& device = connect(ThreeDevices());
  open(FormId::Form5);
  link.when([&] { return BlocksOf(device, 2) > 0; },
            [&] { EXPECT_TRUE(kit.pressFocused()); });  // STOP holds the focus
  ASSERT_TRUE(kit.pressFocused());
  EXPECT_EQ(kit.panel(TForm5::StatusBar1, 1), " User Abort !! ");
  const RecordedControl& bar = kit.at(TForm5::ProgressBar2);
  EXPECT_EQ(bar.positions, (std::vector<int>{0, 2}));
  EXPECT_LT(bar.position, bar.maximum);
  EXPECT_EQ(BlocksOf(device, 3), 0u);
  EXPECT_FALSE(EngineBusy());
  EXPECT_TRUE(IdleWithStartFocused(kit, Upgrade));
}

// The search after the first image finds no device (100 probes of 100 ms, virtual).
TEST_F(MultiImageTest, ASearchWithoutAnswerEndsTheLoopWhereItWas) {
  const RunInput first = BuiltInImage(0xFD, 7);
  const int frames = static_cast<int>(ExpectRun(first).frames.size());
  devsim::Config config;
  config.chips = {0xFD};
  config.faults = {{devsim::FaultKind::Silent, 0, frames}};
  const devsim::Device& device = connect(config);
  open(FormId::Form5);
  ASSERT_TRUE(kit.pressFocused());
  EXPECT_EQ(kit.at(TForm5::ProgressBar2).positions, (std::vector<int>{0, 2}));
  EXPECT_EQ(kit.panel(TForm5::StatusBar1, 1), "Device not Found");
  EXPECT_FALSE(EngineBusy());
  EXPECT_TRUE(IdleWithStartFocused(kit, Upgrade));
  EXPECT_EQ(CompareWithDevice(ExpectRun(first), device), "");
}

}  // namespace
