// The Windows window under Wine, on the display tools/test-windows gives Wine (Xvfb, no
// window manager): the Win32 kit's own tests, one executable per window variant, with
// tarvik-devsim devices on Wine COM links; and the release's .exe as a user starts it: found
// by its exact caption, driven by the keyboard, started twice, started with the listener's
// switch. Skipped unless tools/test-windows names the programs (TARVIK_WINDOWS_WINDOW,
// TARVIK_WINDOWS_KIT_TESTS), Wine and its display (TARVIK_WINE, WINEPREFIX,
// TARVIK_WINE_DISPLAY).
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "support/built_in_image.h"
#include "support/child_process.h"
#include "support/devsim_process.h"
#include "support/expected_run.h"
#include "support/scratch_dir.h"
#include "support/x11_display.h"

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

const std::string UpgradeCaption = "Upgrade 1.1 -   KAP DL 01.24.04.00   - Sep 23 2014";
const std::string UpdaterCaption = "Updater 2.7 - KAP DL 01.24.04.00   [ Sep 23 2014 ]";
const std::string ApplicationTitle = "KAP DL 01.24.04.00";
const std::string EepromFrame = "\"kind\":\"eeprom\"";

class WindowsWindow : public testing::Test {
 protected:
  void SetUp() override {
    wine = Env("TARVIK_WINE");
    prefix = Env("WINEPREFIX");
    const std::string displayName = Env("TARVIK_WINE_DISPLAY");
    if (wine.empty() || prefix.empty() || displayName.empty())
      GTEST_SKIP() << "no Windows build to try (tools/test-windows runs these)";
    display = std::make_unique<X11Display>(displayName);
    ASSERT_TRUE(display->ok()) << "Wine's display " << displayName << " is not there";
    mkdir(dir.file("ports").c_str(), 0700);
  }
  void TearDown() override {
    for (const std::string& link : links) unlink(link.c_str());
  }
  std::vector<std::string> environment() const {
    return {"WINEDEBUG=-all", "WINEPREFIX=" + prefix, display->environment()};
  }
  // A simulated device, reached from Windows as COM<port>.
  DevsimProcess& device(std::vector<std::string> args, int port) {
    auto sim = std::make_unique<DevsimProcess>();
    const std::string out = dir.file("devsim" + std::to_string(port) + "-" +
                                     std::to_string(sims.size()));
    mkdir(out.c_str(), 0700);
    std::string error;
    EXPECT_TRUE(sim->start({dir.file("ports"), "COM" + std::to_string(port), out, std::move(args), {}},
                           &error))
        << error;
    const std::string link = prefix + "/dosdevices/com" + std::to_string(port);
    unlink(link.c_str());
    EXPECT_EQ(symlink(sim->ptsPath().c_str(), link.c_str()), 0);
    links.push_back(link);
    sims.push_back(std::move(sim));
    return *sims.back();
  }
  // A Windows program under Wine, its output gathered.
  bool run(const std::vector<std::string>& command, std::vector<std::string> env,
           std::string* output, int timeoutMs) {
    ChildProcess p;
    const std::vector<std::string> wineEnvironment = environment();
    env.insert(env.end(), wineEnvironment.begin(), wineEnvironment.end());
    if (!p.start(wine, command, env)) return false;
    std::string line;
    while (p.readLine(&line, timeoutMs)) *output += line + "\n";
    return p.wait(timeoutMs) && p.exitCode() == 0;
  }
  bool start(ChildProcess& p, const std::vector<std::string>& args = {}) {
    std::vector<std::string> command = {window};
    command.insert(command.end(), args.begin(), args.end());
    return p.start(wine, command, environment());
  }
  void setRegistry(const std::string& key, const std::string& value) {
    std::string output;
    ASSERT_TRUE(run({"reg", "add", key, "/v", "com", "/d", value, "/f"}, {}, &output, 60'000))
        << output;
  }
  // Waits for a device's transcript to hold count lines with every one of the texts.
  static bool WaitForFrames(DevsimProcess& sim, const std::vector<std::string>& texts, int count) {
    for (int i = 0; i < 1200; ++i) {
      if (sim.transcriptCountAll(texts) >= count) return true;
      usleep(50'000);
    }
    return false;
  }

  std::string wine, prefix, window;
  std::unique_ptr<X11Display> display;
  ScratchDir dir;
  std::vector<std::string> links;
  std::vector<std::unique_ptr<DevsimProcess>> sims;
};

// The kit's in-process tests of each window variant, each with fresh devices: one that
// takes the update, one that refuses a block five times.
TEST_F(WindowsWindow, TheWin32KitTestsPassInEveryWindowVariant) {
  const std::string tests = Env("TARVIK_WINDOWS_KIT_TESTS");
  if (tests.empty()) GTEST_SKIP() << "no kit tests named (TARVIK_WINDOWS_KIT_TESTS)";
  for (const char* variant : {"kit", "updater", "loader"}) {
    SCOPED_TRACE(variant);
    DevsimProcess& taking = device({"--chip", "0x48"}, 11);
    device({"--chip", "0x48", "--refuse", "2:5"}, 12);
    std::string output;
    EXPECT_TRUE(run({tests + "/win32_" + variant + "_tests.exe", "--gtest_filter=-Win32DensityTest.*"},
                    {"TARVIK_TEST_COM=COM11", "TARVIK_TEST_REFUSING_COM=COM12"}, &output, 180'000))
        << output;
    EXPECT_EQ(output.find("[  SKIPPED ]"), std::string::npos) << output;
    ASSERT_EQ(taking.stop(), 0);
    if (std::string(variant) == "kit") {  // this release: its image reached the device whole
      EXPECT_EQ(CompareWithDump(ExpectRun(BuiltInImage(0x48, 9)), ReadIntelHex(taking.dumpPath())),
                "");
    }
    sims.clear();
  }
  // Once more on a screen of 144 dots per inch (Wine reads it as each program starts).
  std::string output;
  ASSERT_TRUE(run({"reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t",
                   "REG_DWORD", "/d", "144", "/f"},
                  {}, &output, 60'000))
      << output;
  output.clear();
  const bool passed = run({tests + "/win32_kit_tests.exe", "--gtest_filter=Win32DensityTest.*"}, {},
                          &output, 180'000);
  std::string ignored;
  run({"reg", "delete", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/f"}, {}, &ignored,
      60'000);
  EXPECT_TRUE(passed) << output;
  EXPECT_EQ(output.find("[  SKIPPED ]"), std::string::npos) << output;
}

class WindowsProgram : public WindowsWindow {
 protected:
  void SetUp() override {
    WindowsWindow::SetUp();
    if (IsSkipped()) return;
    window = Env("TARVIK_WINDOWS_WINDOW");
    if (window.empty()) GTEST_SKIP() << "no window program named (TARVIK_WINDOWS_WINDOW)";
  }
};

// Return on START programs the device; START holds the focus again afterwards, so a second
// Return programs the next device.
TEST_F(WindowsProgram, ReturnOnStartProgramsOneDeviceAfterAnother) {
  setRegistry("HKLM\\Software\\Ostrana\\Upgrade", "12");  // COM13
  DevsimProcess& sim = device({"--chip", "0x48,0x48"}, 13);
  ChildProcess program;
  ASSERT_TRUE(start(program));
  const Window w = display->waitForWindow(UpgradeCaption, 30'000);
  ASSERT_NE(w, 0u) << "no window captioned \"" << UpgradeCaption << "\"";
  for (int device : {1, 2}) {
    SCOPED_TRACE(device);
    ASSERT_TRUE(display->pressKeys(w, "Return"));
    const std::vector<std::string> eeprom = {"\"device\":" + std::to_string(device) + ",", EepromFrame};
    ASSERT_TRUE(WaitForFrames(sim, eeprom, 1024)) << "the run did not end";
    usleep(500'000);  // the result shows and START takes the focus
  }
  display->closeWindow(w);
  ASSERT_TRUE(program.wait(20'000));
  EXPECT_EQ(program.exitCode(), 0);
  ASSERT_EQ(sim.stop(), 0);
  const ExpectedRun expected = ExpectRun(BuiltInImage(0x48, 9));
  EXPECT_EQ(CompareWithDump(expected, ReadIntelHex(sim.dumpPath(1))), "");
  EXPECT_EQ(CompareWithDump(expected, ReadIntelHex(sim.dumpPath(2))), "");
}

TEST_F(WindowsProgram, ASecondStartShowsTheAlreadyInProgressBoxAndEnds) {
  ChildProcess first;
  ASSERT_TRUE(start(first));
  const Window w = display->waitForWindow(UpgradeCaption, 30'000);
  ASSERT_NE(w, 0u);
  ChildProcess second;
  ASSERT_TRUE(start(second));
  const Window box = display->waitForWindow(UpdaterCaption, 30'000);
  ASSERT_NE(box, 0u) << "no box captioned with the Updater title";
  EXPECT_EQ(display->windowsNamed(UpgradeCaption).size(), 1u);
  ASSERT_TRUE(display->pressKeys(box, "Return"));
  ASSERT_TRUE(second.wait(20'000));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(first.running());
  display->closeWindow(w);
  ASSERT_TRUE(first.wait(20'000));
  EXPECT_EQ(first.exitCode(), 0);
}

// Logging off closes the window as its close box does: the port is remembered.
TEST_F(WindowsProgram, TheEndOfTheSessionClosesTheWindowAndWritesThePort) {
  std::string output;
  run({"reg", "delete", "HKLM\\Software\\Ostrana\\Upgrade", "/f"}, {}, &output, 60'000);
  ChildProcess program;
  ASSERT_TRUE(start(program));
  ASSERT_NE(display->waitForWindow(UpgradeCaption, 30'000), 0u);
  output.clear();
  ASSERT_TRUE(run({"wineboot", "--end-session"}, {}, &output, 60'000)) << output;
  ASSERT_TRUE(program.wait(20'000));
  output.clear();
  ASSERT_TRUE(run({"reg", "query", "HKLM\\Software\\Ostrana\\Upgrade", "/v", "com"}, {},
                  &output, 60'000))
      << "nothing written";
  EXPECT_NE(output.find("REG_SZ    0"), std::string::npos) << output;
}

// UDP port 3004 is shared with other programs on the machine: a test takes it only briefly,
// and skips when someone else holds it.
int BindListenerPort() {
  const int s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(3004);
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return s;
  close(s);
  return -1;
}

bool ListenerPortFree() {
  for (int i = 0; i < 20; ++i) {
    const int s = BindListenerPort();
    if (s >= 0) {
      close(s);
      return true;
    }
    usleep(250'000);
  }
  return false;
}

TEST_F(WindowsProgram, TheListenerHoldsItsPortAndSurvivesAFloodOfDatagrams) {
  if (!ListenerPortFree()) GTEST_SKIP() << "UDP port 3004 is taken by another program";
  ChildProcess program;
  ASSERT_TRUE(start(program, {"\\P"}));
  const Window w = display->waitForWindow(UpgradeCaption, 30'000);
  ASSERT_NE(w, 0u);
  const int other = BindListenerPort();
  EXPECT_LT(other, 0) << "the port is not held";
  if (other >= 0) close(other);

  const int s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(3004);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::vector<char> datagram(65507, '\x55');
  for (int i = 0; i < 20'000; ++i) {
    const size_t size = static_cast<size_t>(1 + (i * 7919) % 65507);
    sendto(s, datagram.data(), size, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  close(s);
  EXPECT_TRUE(program.running());
  EXPECT_EQ(display->windowsNamed(UpgradeCaption).size(), 1u);
  display->closeWindow(w);  // still answering: the close goes through
  ASSERT_TRUE(program.wait(20'000));
  EXPECT_EQ(program.exitCode(), 0);
}

TEST_F(WindowsProgram, ATakenListenerPortEndsTheStartWithTheMessage) {
  int holder = -1;
  for (int i = 0; i < 20 && holder < 0; ++i) {
    holder = BindListenerPort();
    if (holder < 0) usleep(250'000);
  }
  if (holder < 0) GTEST_SKIP() << "UDP port 3004 is taken by another program";
  ChildProcess program;
  ASSERT_TRUE(start(program, {"\\p"}));
  const Window box = display->waitForWindow(ApplicationTitle, 30'000);
  ASSERT_NE(box, 0u) << "no error box";
  EXPECT_TRUE(display->windowsNamed(UpgradeCaption).empty());
  ASSERT_TRUE(display->pressKeys(box, "Return"));
  ASSERT_TRUE(program.wait(20'000));
  close(holder);
  EXPECT_EQ(program.exitCode(), 0);
}

}  // namespace
