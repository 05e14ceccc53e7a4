// The port channel over real pseudo-terminals: tarvik-devsim as the device, or a bare pty
// pair where the test plays the line itself.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "engine/engine.h"
#include "platform/serial_device.h"
#include "protocol/decoder.h"
#include "protocol/frames.h"
#include "protocol/reply_wait.h"
#include "serial/channel.h"
#include "serial/port_names.h"
#include "support/devsim_process.h"
#include "support/pty_pair.h"
#include "support/recording_view.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"

namespace {

// Counts the reads that reach the device backend.
int Reads = 0;
// Counts the call, then hands it to the real device backend unchanged, so the channel still sees
// the pty's actual results while a test learns how many reads DrainPort made.
int CountedRead(SerialHandle h, uint8_t* buffer, int capacity) {
  ++Reads;
  return DeviceSerialBackend().read(h, buffer, capacity);
}

// Each test gets a fresh scratch folder with a ports folder, TARVIK_PORTS_DIR pointed at it,
// engine state reset and set up for the Upgrade window, and a RecordingView that collects the
// messages shown.
class Channel : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.path().empty());
    ResetEngineState();
    SetUpEngine(MainWindow::Upgrade);  // "Invalid Port Com" lands in its message panel
  }
  // Removes any backend a test installed, then resets the engine state, so the next test starts
  // without this one's open ports or selection.
  void TearDown() override {
    InstallSerialBackend(nullptr);
    ResetEngineState();
  }
  // Returns an AssertionResult so that a failed start carries tarvik-devsim's error text into the
  // ASSERT_TRUE that checks it.
  testing::AssertionResult startDevice(DevsimProcess& device, const std::string& port,
                                       std::vector<std::string> args = {}) {
    DevsimOptions options;
    options.portsDir = ports;
    options.port = port;
    options.args = std::move(args);
    std::string error;
    if (device.start(options, &error)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << error;
  }
  // The channel finds a port as a link of that name in the ports folder, so a link to a missing
  // path makes the port absent.
  void link(const std::string& name, const std::string& target) {
    ASSERT_EQ(symlink(target.c_str(), (ports + "/" + name).c_str()), 0);
  }
  // The test plays the line on the pair's master; the channel opens its slave as COM3.
  void openAsCom3(PtyPair& pair) {
    ASSERT_TRUE(pair.ok());
    link("COM3", pair.slavePath);
    // Index 2 is COM3, since a port name COM<n> maps to index n - 1.
    CurrentPort = 2;
    ASSERT_NE(OpenPort(2, PortBaudRate, 0, 2, 8, 0, 0), nullptr);
  }
  std::string message() const { return view.message(); }

  RecordingView view;
  ScratchDir dir;
  // Initialised from dir, so dir must stay declared before it, and portsDir after it.
  const std::string ports = dir.folder("ports");
  ScopedEnv portsDir{"TARVIK_PORTS_DIR", ports};
  DevsimProcess sim;
};

TEST_F(Channel, ApplyPortOpensWithTheFixedLineSettings) {
  ASSERT_TRUE(startDevice(sim, "COM1"));
  // OpenedPort of -1 differs from CurrentPort, so ApplyPort treats the selection as changed and
  // opens COM1.
  CurrentPort = 0;
  OpenedPort = -1;
  ApplyPort();
  // CheckPort gives 0 for an open port and -2 for one that cannot be used.
  ASSERT_EQ(CheckPort(0), 0);
  termios t{};
  ASSERT_EQ(tcgetattr(PortTable[0].handle, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), B115200);
  EXPECT_EQ(t.c_cflag & CSIZE, CS8);
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  EXPECT_FALSE(t.c_cflag & PARENB);
  EXPECT_FALSE(t.c_cflag & CRTSCTS);
  EXPECT_FALSE(t.c_iflag & (IXON | IXOFF));
  EXPECT_TRUE((t.c_cflag & (CLOCAL | CREAD)) == (CLOCAL | CREAD));
  // VMIN and VTIME of 0 make each read return at once with whatever bytes are waiting.
  EXPECT_EQ(t.c_cc[VMIN], 0);
  EXPECT_EQ(t.c_cc[VTIME], 0);
  EXPECT_EQ(message(), "");

  // Nothing happens while the selection has not changed, even once the port is closed.
  ClosePort(0);
  // OpenedPort already matches CurrentPort after the first call, so this call neither reopens the
  // port nor shows a message.
  ApplyPort();
  EXPECT_EQ(CheckPort(0), -2);
  EXPECT_EQ(message(), "");
}

TEST_F(Channel, AScriptOfChannelOperationsTalksToTheDevice) {
  ASSERT_TRUE(startDevice(sim, "COM1", {"--chip", "0x48", "--version", "5", "--transcript",
                                        dir.file("transcript.jsonl")}));
  CurrentPort = 0;
  OpenedPort = -1;
  ApplyPort();
  ASSERT_EQ(CheckPort(0), 0);
  const uint8_t probe = 0xC5;
  ASSERT_NE(WritePort(0, &probe, 1), 0);
  // The reply fills DeviceInfo from the values devsim was started with: version 5, chip 0x48.
  ASSERT_EQ(WaitReply(1000), WaitAcknowledged);
  EXPECT_TRUE(VRecordSeen);
  EXPECT_EQ(DeviceInfo.bootVersion, 5);
  EXPECT_EQ(DeviceInfo.chipCode, 0x48);
  // The header bytes 0x00 0x00 0x40 carry address 64 and the fourth byte the length 64, which the
  // transcript check below looks for.
  uint8_t block[4 + 64 + 1] = {0x00, 0x00, 0x40, 64};
  for (int i = 0; i < 64; ++i) block[4 + i] = static_cast<uint8_t>(i * 7);
  EXPECT_EQ(SendFrame(block, 68), SendAcknowledged);
  // The transcript is read only after the device has stopped.
  ASSERT_EQ(sim.stop(), 0);
  const std::string transcript = ReadTextFile(dir.file("transcript.jsonl"));
  EXPECT_NE(transcript.find("\"kind\":\"block\",\"address\":64,\"length\":64"), std::string::npos)
      << transcript;
}

TEST_F(Channel, AnAbsentOrHeldPortIsInvalidUntilItIsFree) {
  link("COM1", dir.file("nothing"));  // a link to nothing: COM1 is absent
  CurrentPort = 0;
  OpenedPort = -1;
  ApplyPort();
  EXPECT_EQ(CheckPort(0), -2);
  EXPECT_EQ(message(), "Invalid Port Com");

  ASSERT_TRUE(startDevice(sim, "COM1"));  // replaces the stale link
  char path[512];
  ASSERT_EQ(PortDevicePath(0, path, sizeof path), 0);
  SerialHandle other = NoSerialHandle;
  ASSERT_EQ(SerialOpen(path, &other), SerialOk);  // another program holds the port
  // Cleared so that the message checked next can only come from this attempt.
  view.clear();
  // Set back to -1 so that ApplyPort tries the port again.
  OpenedPort = -1;
  ApplyPort();
  EXPECT_EQ(CheckPort(0), -2);
  EXPECT_EQ(message(), "Invalid Port Com");
  SerialClose(other);
  OpenedPort = -1;
  ApplyPort();
  EXPECT_EQ(CheckPort(0), 0);
}

TEST_F(Channel, IndicesOutsideTheTableHaveNoPort) {
  ASSERT_TRUE(startDevice(sim, "COM257"));
  // Index 256 (COM257) is the highest index OpenPort accepts; 257 and -1 are refused.
  EXPECT_NE(OpenPort(256, PortBaudRate, 0, 2, 8, 0, 0), nullptr);  // COM257, linked
  EXPECT_EQ(OpenPort(257, PortBaudRate, 0, 2, 8, 0, 0), nullptr);
  EXPECT_EQ(OpenPort(-1, PortBaudRate, 0, 2, 8, 0, 0), nullptr);
  for (int16_t port : {-1, 257, 300}) {
    view.clear();
    CurrentPort = port;
    // OpenedPort of 0 differs from each index tried, so ApplyPort acts on every pass.
    OpenedPort = 0;
    ApplyPort();
    EXPECT_EQ(CheckPort(port), -2) << port;
    EXPECT_EQ(message(), "Invalid Port Com") << port;
    EXPECT_EQ(ReadPort(), 0) << port;
    EXPECT_EQ(WritePort(port, reinterpret_cast<const uint8_t*>("x"), 1), 0) << port;
  }
}

TEST_F(Channel, ChoosingAnotherPortLetsTheFormerOneGo) {
  ASSERT_TRUE(startDevice(sim, "COM1"));
  DevsimProcess second;
  ASSERT_TRUE(startDevice(second, "COM2"));
  CurrentPort = 0;
  OpenedPort = -1;
  ApplyPort();
  ASSERT_EQ(CheckPort(0), 0);
  CurrentPort = 1;
  // Only CurrentPort changes; ApplyPort opens COM2 and lets COM1 go, which the successful
  // SerialOpen of COM1's path below confirms.
  ApplyPort();
  EXPECT_EQ(CheckPort(1), 0);
  EXPECT_EQ(CheckPort(0), -2);
  char path[512];
  ASSERT_EQ(PortDevicePath(0, path, sizeof path), 0);
  SerialHandle other = NoSerialHandle;
  EXPECT_EQ(SerialOpen(path, &other), SerialOk);  // free for another program
  SerialClose(other);
}

TEST_F(Channel, ReopeningKeepsTheRecordsBuffer) {
  ASSERT_TRUE(startDevice(sim, "COM1"));
  ASSERT_NE(OpenPort(0, PortBaudRate, 0, 2, 8, 0, 0), nullptr);
  // The pointer is kept to show that reopening reuses the same buffer, while ClosePort clears it.
  uint8_t* buffer = PortTable[0].buffer;
  ASSERT_NE(OpenPort(0, PortBaudRate, 0, 2, 8, 0, 0), nullptr);  // closes the old handle first
  EXPECT_EQ(PortTable[0].buffer, buffer);
  EXPECT_EQ(PortTable[0].isOpen, 1);
  ClosePort(0);
  EXPECT_EQ(PortTable[0].buffer, nullptr);
}

TEST_F(Channel, DrainReadsOnceOnASilentLineAndEndsOnAChatteringOne) {
  PtyPair pair;
  openAsCom3(pair);
  static SerialBackend counting;  // installed beyond this function: TearDown closes through it
  counting = DeviceSerialBackend();
  counting.read = CountedRead;
  InstallSerialBackend(&counting);
  // Reset after the install, so only DrainPort's own reads are counted.
  Reads = 0;
  DrainPort();
  // On a silent line, one empty read ends the drain.
  EXPECT_EQ(Reads, 1);

  std::atomic<bool> stop{false};
  fcntl(pair.master, F_SETFL, O_NONBLOCK);  // a full line must not block the writer for ever
  std::thread chatter([&] {
    const uint8_t junk[256] = {};
    while (!stop) (void)!write(pair.master, junk, sizeof junk);
  });
  Reads = 0;
  DrainPort();  // must come back although the line never falls silent
  stop = true;
  chatter.join();
  EXPECT_GE(Reads, 1);
  // The drain is bounded: it stops within 16 reads even though the line keeps bringing data.
  EXPECT_LE(Reads, 16);
}

TEST_F(Channel, AVanishedDeviceLeavesThePortUnusable) {
  PtyPair pair;
  openAsCom3(pair);
  pair.closeMaster();
  ::close(pair.slave);
  // Marked as already closed.
  pair.slave = -1;
  // The failed read marks the table entry closed, so CheckPort reports the port as unusable.
  EXPECT_EQ(ReadPort(), 0);
  EXPECT_EQ(PortTable[2].isOpen, 0);
  EXPECT_EQ(CheckPort(2), -2);
  EXPECT_EQ(WaitReply(2000), WaitTimedOut);  // at once: nothing can answer any more
}

}  // namespace
