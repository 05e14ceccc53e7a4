// The built executable of this release, started as a user would: in a display of its own
// (Xvfb), against tarvik-devsim on a pseudo-terminal, pressed with the keyboard, closed as a
// window manager closes windows.
#include <signal.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

#include "support/built_in_image.h"
#include "support/child_process.h"
#include "support/devsim_process.h"
#include "support/expected_run.h"
#include "support/scratch_dir.h"
#include "support/x11_display.h"

namespace {

// The program under test, from the build's binary folder.
const std::string Program = TARVIK_BINARY_DIR "/tarvik-kap-dl-01.24.04.00";
// Captions are compared whole, spacing included.
const std::string UpgradeCaption = "Upgrade 1.1 -   KAP DL 01.24.04.00   - Sep 23 2014";
const std::string UpdaterCaption = "Updater 2.7 - KAP DL 01.24.04.00   [ Sep 23 2014 ]";

class Program_ : public testing::Test {
 protected:
  // Every folder the program writes to is a fresh one inside the scratch folder, so no test shares
  // settings, locks or ports with another test or with the machine.
  void SetUp() override {
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    for (const char* d : {"config", "run", "ports", "locks"}) mkdir(dir.file(d).c_str(), 0700);
  }
  // Points the program at the test's own display, the xcb platform, and scratch config, runtime,
  // ports and lock folders.
  std::vector<std::string> environment() const {
    return {display.environment(),         "QT_QPA_PLATFORM=xcb",
            "XDG_CONFIG_HOME=" + dir.file("config"), "XDG_RUNTIME_DIR=" + dir.file("run"),
            "TARVIK_PORTS_DIR=" + dir.file("ports"), "TARVIK_LOCK_DIR=" + dir.file("locks")};
  }
  bool startProgram(ChildProcess& p, std::vector<std::string> args = {}) {
    return p.start(Program, args, environment());
  }
  // A device on COM1 of the test's ports folder; its dump and transcript in the test's
  // folder ("device" files, see DevsimProcess).
  bool startDevice(DevsimProcess& sim, std::vector<std::string> args) {
    DevsimOptions options;
    options.portsDir = dir.file("ports");
    // Each device gets a folder of its own, device1, device2 and so on, as ++devices_ numbers
    // them.
    options.outputDir = dir.folder("device" + std::to_string(++devices_));
    options.args = std::move(args);
    std::string error;
    const bool started = sim.start(options, &error);
    EXPECT_TRUE(started) << error;
    return started;
  }
  // Screenshots go next to the built binaries as e2e-NAME.png.
  void shot(const char* name) { display.screenshot(TARVIK_BINARY_DIR "/e2e-" + std::string(name) + ".png"); }

  ScratchDir dir;
  X11Display display;
  int devices_ = 0;
};

TEST_F(Program_, ShowsTheUpgradeWindowWithItsExactCaptionAndRemembersThePort) {
  ChildProcess program;
  ASSERT_TRUE(startProgram(program));
  // waitForWindow gives 0 when no window with the caption appears within 20 s.
  const Window window = display.waitForWindow(UpgradeCaption, 20'000);
  ASSERT_NE(window, 0u) << "no window captioned \"" << UpgradeCaption << "\"";
  EXPECT_TRUE(display.windowsNamed(UpdaterCaption).empty());  // the Updater window stays hidden
  shot("upgrade-window");
  // closeWindow asks the window to close as a window manager does, so the program ends through its
  // own close path.
  display.closeWindow(window);
  ASSERT_TRUE(program.wait(10'000));
  EXPECT_EQ(program.exitCode(), 0);
  // The close must have written the port setting into Ostrana/Upgrade.conf under the scratch
  // config folder.
  EXPECT_NE(ReadTextFile(dir.file("config/Ostrana/Upgrade.conf")).find("com=0"), std::string::npos);
}

TEST_F(Program_, ASecondStartShowsOnlyTheAlreadyInProgressBox) {
  ChildProcess first;
  ASSERT_TRUE(startProgram(first));
  ASSERT_NE(display.waitForWindow(UpgradeCaption, 20'000), 0u);

  ChildProcess second;
  ASSERT_TRUE(startProgram(second));
  // The second instance must show only a box with the Updater caption, while the first keeps its
  // single Upgrade window.
  const Window box = display.waitForWindow(UpdaterCaption, 20'000);
  ASSERT_NE(box, 0u) << "no box captioned with the Updater title";
  EXPECT_EQ(display.windowsNamed(UpgradeCaption).size(), 1u);
  shot("already-in-progress");
  // Return dismisses the box, after which the second instance must exit with 0 and leave the first
  // one running.
  ASSERT_TRUE(display.pressKeys(box, "Return"));
  ASSERT_TRUE(second.wait(10'000));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(first.running());

  // A first instance that dies leaves no lock behind.
  first.signal(SIGKILL);
  ASSERT_TRUE(first.wait(10'000));
  // The third start waits until the killed instance's window is gone, so the Upgrade window it
  // then finds can only be its own.
  ASSERT_TRUE(display.waitUntilGone(UpgradeCaption, 10'000));
  ChildProcess third;
  ASSERT_TRUE(startProgram(third));
  const Window window = display.waitForWindow(UpgradeCaption, 20'000);
  ASSERT_NE(window, 0u);
  display.closeWindow(window);
  ASSERT_TRUE(third.wait(10'000));
}

// Counts occurrences of what, not lines. The search resumes one character on, so overlaps count:
// "aaa" holds "aa" twice.
size_t CountLines(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(Program_, StartFromTheKeyboardProgramsTheDevice) {
  DevsimProcess sim;
  ASSERT_TRUE(startDevice(sim, {"--chip", "0x48", "--version", "5"}));
  ChildProcess program;
  ASSERT_TRUE(startProgram(program));
  const Window window = display.waitForWindow(UpgradeCaption, 20'000);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(display.pressKeys(window, "Return"));  // START has the focus

  // The run ends with the last of the 1024 EEPROM frames answered.
  std::string transcript;
  // Polls the transcript every 50 ms, up to 1200 times, about 60 s in all.
  for (int i = 0; i < 1200; ++i) {
    transcript = ReadTextFile(sim.transcriptPath());
    if (CountLines(transcript, "\"kind\":\"eeprom\"") >= 1024) break;
    usleep(50'000);
  }
  // Exactly 1024 frames are required; a count above or below it fails.
  ASSERT_EQ(CountLines(transcript, "\"kind\":\"eeprom\""), 1024u);
  usleep(300'000);
  shot("program-ok");
  display.closeWindow(window);
  ASSERT_TRUE(program.wait(10'000));
  EXPECT_EQ(program.exitCode(), 0);
  ASSERT_EQ(sim.stop(), 0);
  // The device's dump must match what the built-in image (0x48, 9) should leave.
  EXPECT_EQ(CompareWithDump(ExpectRun(BuiltInImage(0x48, 9)), ReadIntelHex(sim.dumpPath())), "");
}

TEST_F(Program_, RecordsAndTracesItsRunsWhenAskedOnItsCommandLine) {
  DevsimProcess sim;
  ASSERT_TRUE(startDevice(sim, {"--chip", "0x48", "--version", "5"}));
  ChildProcess program;
  // Record, tag and trace are given on the command line in the same form the headless tool takes.
  ASSERT_TRUE(startProgram(program, {"--record", dir.file("bench.csv"), "--tag", "bench=B2",
                                     "--trace", dir.file("trace.jsonl")}));
  const Window window = display.waitForWindow(UpgradeCaption, 20'000);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(display.pressKeys(window, "Return"));
  // The record's line is on disk once the run has ended.
  std::string record;
  // Polls the record, starting from an empty string, until a Program OK line appears, for up to
  // about 60 s.
  for (int i = 0; i < 1200 && CountLines(record, "Program OK") == 0; ++i) {
    usleep(50'000);
    record = ReadTextFile(dir.file("bench.csv"));
  }
  display.closeWindow(window);
  ASSERT_TRUE(program.wait(10'000));
  EXPECT_EQ(program.exitCode(), 0);
  ASSERT_EQ(sim.stop(), 0);
  EXPECT_EQ(CountLines(record, "\r"), 0u);  // lines end with a line feed only
  EXPECT_EQ(CountLines(record, ",COM1,"), 1u) << record;
  // One line must carry these fields in this order, ending with the value B2 of the bench tag.
  // Column names are not checked here.
  EXPECT_EQ(CountLines(record, ",1178,0,Program OK,0,B2"), 1u) << record;
  const std::string trace = ReadTextFile(dir.file("trace.jsonl"));
  const std::string header = trace.substr(0, trace.find('\n'));
  // The first trace line is the header, and it must hold the trace format 1, the program's
  // identity and the port.
  for (const char* field : {"\"trace\":1", "\"identity\":\"KAP DL 01.24.04.00\"", "\"port\":\"COM1\""})
    EXPECT_NE(header.find(field), std::string::npos) << header;
  // The trace must hold more incoming lines than the 1178 in the record line.
  EXPECT_GT(CountLines(trace, "\"dir\":\"in\""), 1178u);
}

TEST_F(Program_, ARecordItCannotMakeEndsTheStartWithItsReason) {
  ChildProcess program;
  ASSERT_TRUE(startProgram(program, {"--record", dir.file("no-such-folder/bench.csv")}));
  // The box is captioned with the program's identity alone, not with either window's caption.
  const Window box = display.waitForWindow("KAP DL 01.24.04.00", 20'000);
  ASSERT_NE(box, 0u) << "no box";
  ASSERT_TRUE(display.pressKeys(box, "Return"));
  ASSERT_TRUE(program.wait(10'000));
  // A record that cannot be made ends the start with 2 once the box is dismissed.
  EXPECT_EQ(program.exitCode(), 2);
}

// The names in a folder, without "." and "..".
std::vector<std::string> FolderEntries(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* d = opendir(path.c_str())) {
    while (const dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
  }
  return names;
}

TEST_F(Program_, ATerminationSignalEndsTheProgramAsClosingTheWindowDoes) {
  // While idle and in the middle of a run: the run stops, the port is given back with its
  // lock file, the port setting is written, the program ends normally.
  for (bool running : {false, true}) {
    // Removes the settings file first, so the later check sees a file written in this round.
    unlink(dir.file("config/Ostrana/Upgrade.conf").c_str());
    DevsimProcess sim;
    ASSERT_TRUE(startDevice(sim, {"--chip", "0x48", "--line-rate"}));
    ChildProcess program;
    ASSERT_TRUE(startProgram(program));
    const Window window = display.waitForWindow(UpgradeCaption, 20'000);
    ASSERT_NE(window, 0u);
    if (running) {
      ASSERT_TRUE(display.pressKeys(window, "Return"));
      // Waits up to 200 × 50 ms, that is 10 s, for 100 blocks, so the signal arrives mid-run.
      for (int i = 0; i < 200 && sim.transcriptCount("\"kind\":\"block\"") < 100; ++i)
        usleep(50'000);
      // One lock file must exist while the run holds the port.
      ASSERT_EQ(FolderEntries(dir.file("locks")).size(), 1u) << "the port is not held";
    }

    // The same checks follow in both rounds: exit code 0, no lock left, settings written.
    program.signal(SIGTERM);
    ASSERT_TRUE(program.wait(10'000)) << running;
    EXPECT_EQ(program.exitCode(), 0) << running;
    EXPECT_TRUE(FolderEntries(dir.file("locks")).empty()) << running;
    // Written by the close as a close writes it (no port chosen: 0).
    EXPECT_NE(ReadTextFile(dir.file("config/Ostrana/Upgrade.conf")).find("com=0"),
              std::string::npos) << running;
    if (running) {  // stopped, not finished: no EEPROM frame went out
      EXPECT_EQ(sim.transcriptCount("\"kind\":\"eeprom\""), 0);
    }
    ASSERT_EQ(sim.stop(), 0);
  }
}

TEST_F(Program_, AListenerPortThatIsTakenEndsTheStartWithTheSocketsError) {
  // Holds UDP port 3004 for the whole start.
  const int holder = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(3004);
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ChildProcess program;
  // "\\p" is the C++ spelling of the one-argument string \p.
  ASSERT_TRUE(startProgram(program, {"\\p"}));
  const Window box = display.waitForWindow("KAP DL 01.24.04.00", 20'000);
  // The holder is released only after the box has appeared, so the start could not have found the
  // port free.
  close(holder);
  ASSERT_NE(box, 0u) << "no error box";
  EXPECT_TRUE(display.windowsNamed(UpgradeCaption).empty());
  shot("listener-failure");
  ASSERT_TRUE(display.pressKeys(box, "Return"));
  ASSERT_TRUE(program.wait(10'000));
  // Dismissing this error box ends the program with 0, unlike the 2 after a record that cannot be
  // made.
  EXPECT_EQ(program.exitCode(), 0);
}

}  // namespace
