// One whole update through the real channel: the engine, set up for the Upgrade window,
// runs a press of START against tarvik-devsim on a pseudo-terminal.
#include <gtest/gtest.h>

#include "catalogue/catalogue.h"
#include "engine/engine.h"
#include "protocol/search.h"
#include "serial/channel.h"
#include "support/devsim_process.h"
#include "support/expected_run.h"
#include "support/recording_view.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"

namespace {

TEST(EngineOverPty, UpdatesTheDeviceToProgramOk) {
  ScratchDir dir;
  const std::string ports = dir.folder("ports");
  ScopedEnv portsDir("TARVIK_PORTS_DIR", ports);
  // Clears state left by any earlier test in the same program.
  ResetEngineState();
  RecordingView view;

  DevsimOptions device;
  device.portsDir = ports;
  device.outputDir = dir.path();  // its dump
  device.args = {"--chip", "0x48", "--version", "5"};
  DevsimProcess sim;
  std::string error;
  ASSERT_TRUE(sim.start(device, &error)) << error;

  SetUpEngine(MainWindow::Upgrade);
  // Index 0 is COM1, the name devsim is linked under when no port is given.
  UsePort(0);
  // Picks the image for chip 0x48, the chip devsim pretends to be.
  SelectImage(0x48, 0);
  // A copy of the image, EEPROM and final bytes is taken before the run; ExpectRun turns it into
  // the memory the device should end with.
  RunInput in;
  in.image.assign(CurrentImage.image, CurrentImage.image + CurrentImage.imageLength);
  in.eeprom.assign(CurrentImage.eeprom, CurrentImage.eeprom + CurrentImage.eepromLength);
  in.finalBytes.assign(CurrentImage.finalBytes, CurrentImage.finalBytes + CurrentImage.finalLength);

  const StatusBarHandle bar = RecordingView::MainStatusBar;
  ASSERT_EQ(UpdateDevices(RecordingView::MainBar, bar, RecordingView::ImageBar), SearchFound);
  EXPECT_EQ(view.panel(bar, 1), "Program OK");
  EXPECT_EQ(view.panel(bar, 3), "Found 18F26k80");

  // The port is closed before devsim is stopped; the dump is compared only once devsim has exited
  // with 0.
  ClosePort(0);
  ASSERT_EQ(sim.stop(), 0);
  EXPECT_EQ(CompareWithDump(ExpectRun(in), ReadIntelHex(sim.dumpPath())), "");
  ResetEngineState();
}

}  // namespace
