// tarvik-devsim over a real pty: the link, the answers, the files it writes, the hang-up.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/devsim_process.h"
#include "support/scratch_dir.h"
#include "test_host.h"

namespace {

namespace fs = std::filesystem;
using namespace simtest;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Reads the whole file in binary mode; a file that does not exist yet gives an empty string, so
// the polling loop below counts zero lines.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Reads from fd until want bytes have come, timeoutMs have passed or the fd is closed.
std::string ReadFor(int fd, int timeoutMs, size_t want) {
  std::string got;
  const int64_t deadline = NowMs() + timeoutMs;
  // On an early stop it returns whatever came so far, so a caller that compares the result with
  // the full answer sees a short or empty string as a failure.
  while (got.size() < want) {
    const int64_t left = deadline - NowMs();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
    // An event other than POLLIN, such as POLLHUP once the program closes the pty, ends the read
    // instead of looping.
    if (!(p.revents & POLLIN)) break;
    char buf[512];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

// The program with only what a test gives: no ports folder or port unless named.
DevsimOptions Given(const fs::path& ports, std::vector<std::string> args) {
  DevsimOptions options;
  // An empty path gives an empty portsDir, which the environment test needs so that the folder
  // comes from TARVIK_PORTS_DIR instead.
  options.portsDir = ports.string();
  // Clearing the port leaves the choice to the program, which the tests expect to name COM1.
  options.port.clear();
  options.args = std::move(args);
  return options;
}

// Each test gets its own scratch folder; host_ is the test's end of the pty, opened by openPort
// and closed in TearDown.
class DevsimProgram : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(scratch_.path().empty()); }
  void TearDown() override {
    if (host_ >= 0) close(host_);
  }

  void start(DevsimProcess& sim, const DevsimOptions& options) {
    std::string error;
    ASSERT_TRUE(sim.start(options, &error)) << error;
  }

  // Opens the port as a host would, after checking that the link leads to the pty the
  // program named.
  void openPort(const DevsimProcess& sim, const fs::path& link) {
    // The ready line must name the same port and a /dev/pts path, and the link in the ports folder
    // must point at that path, before the test opens it.
    EXPECT_EQ(sim.port(), link.filename().string()) << sim.readyLine();
    EXPECT_EQ(sim.ptsPath().rfind("/dev/pts/", 0), 0u) << sim.readyLine();
    EXPECT_EQ(fs::read_symlink(link).string(), sim.ptsPath());
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal; O_NONBLOCK keeps reads
    // from waiting, since ReadFor waits with poll instead.
    host_ = open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(host_, 0);
  }

  // The frame goes out in one write; a result shorter than answerSize means the answer was short
  // or came after timeoutMs.
  std::string exchange(const Bytes& frame, size_t answerSize, int timeoutMs = 2000) {
    EXPECT_EQ(write(host_, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
    return ReadFor(host_, timeoutMs, answerSize);
  }

  ScratchDir scratch_;
  // scratch_ is declared above dir_, so it is built first and dir_ can take its path.
  const fs::path dir_ = scratch_.path();
  int host_ = -1;
};

// The six bytes the program answers to a probe while it plays chip 0x48; the two-chip test gets
// the same shape with 0x42.
const std::string VRecord48("V\x05\x48\x02\x00K", 6);

size_t LineCount(const fs::path& file) {
  const std::string text = ReadFile(file);
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST_F(DevsimProgram, ServesAPortAndWritesItsFilesOnExit) {
  // The folder does not exist yet, so the program must create both levels.
  const fs::path ports = dir_ / "config" / "ports";  // created by the program
  DevsimProcess sim;
  DevsimOptions options = Given(ports, {"--dump", (dir_ / "d.hex").string(), "--dump-bin",
                                        (dir_ / "d.bin").string(), "--transcript",
                                        (dir_ / "t.jsonl").string(), "--report",
                                        (dir_ / "r.json").string()});
  options.port = "COM3";
  start(sim, options);
  openPort(sim, ports / "COM3");

  EXPECT_EQ(exchange({0xC2}, 6), VRecord48);
  const Bytes data = Counting(64, 0x20);
  EXPECT_EQ(exchange(Block(0, data), 1), "K");
  EXPECT_EQ(exchange(Eeprom(2, 0x77), 1), "K");
  // A 50 ms read that finds nothing shows that no byte came beyond the answers.
  EXPECT_EQ(ReadFor(host_, 50, 1), "") << "nothing more, no echo";

  // The transcript is written as frames come.
  const int64_t deadline = NowMs() + 2000;
  // Transcript lines are written while the program runs, so the test polls for up to 2 s until all
  // three frames are there instead of waiting for exit.
  while (LineCount(dir_ / "t.jsonl") < 3 && NowMs() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const std::string transcript = ReadFile(dir_ / "t.jsonl");
  EXPECT_EQ(LineCount(dir_ / "t.jsonl"), 3u) << transcript;
  EXPECT_NE(transcript.find("\"kind\":\"block\",\"address\":0,\"length\":64,\"checksumOk\":true,"
                            "\"answer\":\"K\""),
            std::string::npos)
      << transcript;

  // After 300 ms idle, the CPU check below fails if the program busy-waits.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // idle: it must sleep, not spin
  EXPECT_EQ(sim.stop(), 0);
  EXPECT_LT(sim.process().cpuSeconds(), 0.15);
  // symlink_status looks at the link itself, so a link left dangling after the pty is gone would
  // still count as existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(ports / "COM3")));

  EXPECT_EQ(ReadFile(dir_ / "d.bin"), Text(data));
  const std::string report = ReadFile(dir_ / "r.json");
  // bytesFromDevice 8 is the 6 bytes answered to the probe, plus one K for the block and one K for
  // the EEPROM frame.
  EXPECT_NE(report.find("\"frames\":3,\"bytesToDevice\":76,\"bytesFromDevice\":8"), std::string::npos)
      << report;

  // An independent HEX reader must find the same flash and the EEPROM byte at 0xF00002.
  const std::string srecCat = TARVIK_SREC_CAT;
  // The skip comes after every other check, so those still count when srec_cat is absent.
  if (srecCat.empty()) GTEST_SKIP() << "srec_cat not found: HEX not cross-checked";
  const std::string hex = (dir_ / "d.hex").string();
  const std::string flash = (dir_ / "flash.bin").string(), ee = (dir_ / "ee.bin").string();
  ASSERT_EQ(std::system((srecCat + " " + hex + " -Intel -crop 0 0xF00000 -o " + flash +
                         " -Binary").c_str()), 0);
  // The EEPROM window from 0xF00000 to 0xF00100 is shifted down to 0, so the byte at 0xF00002
  // lands at offset 2 and the two cells before it come out as zeros.
  ASSERT_EQ(std::system((srecCat + " " + hex + " -Intel -crop 0xF00000 0xF00100 -offset -0xF00000"
                         " -o " + ee + " -Binary").c_str()), 0);
  EXPECT_EQ(ReadFile(flash), Text(data));
  EXPECT_EQ(ReadFile(ee), std::string("\0\0\x77", 3));
}

TEST_F(DevsimProgram, HangUpFaultClosesThePtyAndEndsTheProgram) {
  DevsimProcess sim;
  start(sim, Given(dir_, {"--hangup-after", "1"}));
  openPort(sim, dir_ / "COM1");
  EXPECT_EQ(exchange({0xC2}, 6), VRecord48);
  // With --hangup-after 1, the block frame still gets its K before the pty closes.
  EXPECT_EQ(exchange(Block(0, Bytes(64, 1)), 1), "K") << "the last frame is still answered";

  pollfd p{host_, POLLIN, 0};
  // There is one pollfd, so a return of 1 means an event came within 3 s; the revents check then
  // requires a hang-up or an error.
  ASSERT_EQ(poll(&p, 1, 3000), 1);
  EXPECT_TRUE(p.revents & (POLLHUP | POLLERR)) << p.revents;
  // The program must exit with 0 and remove its link on its own, without stop being called.
  ASSERT_TRUE(sim.process().wait(3000)) << "it ends by itself";
  EXPECT_EQ(sim.process().exitCode(), 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "COM1")));
}

TEST_F(DevsimProgram, PlaysSeveralDevicesAndDumpsEach) {
  DevsimProcess sim;
  // Two chips make two devices, played one after the other; each dump name gets .1 or .2 for its
  // device.
  start(sim, Given(dir_, {"--chip", "0x48,0x42", "--dump-bin", (dir_ / "d.bin").string()}));
  openPort(sim, dir_ / "COM1");
  EXPECT_EQ(exchange({0xC2}, 6), VRecord48);
  EXPECT_EQ(exchange(Block(0, Bytes(64, 0x11)), 1), "K");
  EXPECT_EQ(exchange({0xC2}, 6), std::string("V\x05\x42\x02\x00K", 6));
  EXPECT_EQ(exchange(Block(0, Bytes(32, 0x22)), 1), "K");
  EXPECT_EQ(sim.stop(), 0);
  EXPECT_EQ(ReadFile(dir_ / "d.bin.1"), std::string(64, '\x11'));
  EXPECT_EQ(ReadFile(dir_ / "d.bin.2"), std::string(32, '\x22'));
}

TEST_F(DevsimProgram, TakesThePortsFolderFromTheEnvironmentAndReplacesAStaleLink) {
  // A dangling link sits where the port will go; openPort checks that the program pointed it at
  // its new pty.
  fs::create_symlink("/nonexistent/pts/99", dir_ / "COM1");
  DevsimProcess sim;
  DevsimOptions options = Given("", {});
  // There is no ports folder option, so the program must take the folder from this variable.
  options.environment = {"TARVIK_PORTS_DIR=" + dir_.string()};
  start(sim, options);
  openPort(sim, dir_ / "COM1");
  EXPECT_EQ(exchange({0xC5}, 6), VRecord48);
  EXPECT_EQ(sim.stop(), 0);
}

TEST_F(DevsimProgram, TimeModelAndLateFaultHoldTheAnswerBack) {
  DevsimProcess sim;
  start(sim, Given(dir_, {"--line-rate", "--late", "1:30"}));
  openPort(sim, dir_ / "COM1");
  EXPECT_EQ(exchange({0xC2}, 6), VRecord48);
  const auto sent = std::chrono::steady_clock::now();
  EXPECT_EQ(exchange(Block(0, Bytes(64, 1)), 1), "K");
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count();
  // 69 bytes in, 2.8 ms block write, 30 ms late, 1 byte out: never earlier than that.
  EXPECT_GE(ms, 30 + 2.8 + 70 * 0.095486);
  EXPECT_EQ(sim.stop(), 0);
}

TEST_F(DevsimProgram, BadOptionExitsWithCode2AndHelpWith0) {
  {
    DevsimProcess sim;
    DevsimOptions options = Given(dir_ / "ports", {"--chip", "zz"});
    // Standard error is captured only when asked for before launch, and the message must name
    // --chip.
    options.captureStandardError = true;
    ASSERT_TRUE(sim.launch(options));
    ASSERT_TRUE(sim.process().wait(5000));
    EXPECT_EQ(sim.process().exitCode(), 2);
    EXPECT_NE(sim.process().standardError(1000).find("--chip"), std::string::npos);
    // A refused option must leave no ports folder behind.
    EXPECT_FALSE(fs::exists(dir_ / "ports")) << "nothing is set up";
  }
  DevsimProcess sim;
  ASSERT_TRUE(sim.launch(Given("", {"--help"})));
  std::string firstLine;
  ASSERT_TRUE(sim.process().readLine(&firstLine, 5000));
  EXPECT_EQ(firstLine.rfind("Usage: tarvik-devsim", 0), 0u) << firstLine;
  ASSERT_TRUE(sim.process().wait(5000));
  EXPECT_EQ(sim.process().exitCode(), 0);
}

}  // namespace
