// The same faulty device through both builds of the headless tool: every fault the simulated
// device can play gives the Windows tool under Wine the same exit code and result text as
// the Linux tool, and the same frames, re-sends and bytes sent, that is the same behaviour on
// the wire. Each case runs the two tools at once, each against its own device. Skipped
// unless tools/test-windows names the Windows build.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/devsim_process.h"
#include "support/scratch_dir.h"
#include "wine/wine_support.h"

namespace {

using nlohmann::json;

const std::string LinuxTool = TARVIK_BINARY_DIR "/tarvik-kap-dl-01.24.04.00-cli";
constexpr int WindowsPort = 11;  // COM5 to COM10 belong to the Windows tool's own tests
const char* const ProgramOk = "Program OK";
const char* const NotResponse = " not Response ";

// Frames are numbered as the simulator numbers them: slot 9's update has blocks 1 to 153,
// the final block 154 and EEPROM frames 155 to 1178.
struct FaultCase {
  const char* name;
  std::vector<std::string> device;  // tarvik-devsim's fault options
  int code;
  const char* text;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

const FaultCase Cases[] = {
    {"RefusedFourTimes", {"--refuse", "77:4"}, 0, ProgramOk},
    {"RefusedFiveTimes", {"--refuse", "2:5"}, 6, " CHK Error !! "},
    {"AnswerDropped", {"--drop", "600"}, 6, NotResponse},
    {"AnswerLate", {"--late", "77:1500"}, 0, ProgramOk},
    {"EntryAnswerLate", {"--late-entry", "1500"}, 0, ProgramOk},
    {"EveryAnswerLate", {"--late-all", "1"}, 0, ProgramOk},
    {"GarbageBeforeAnAnswer", {"--garbage", "77:5"}, 0, ProgramOk},
    {"AnswersSplitByteByByte", {"--split-answers", "300"}, 0, ProgramOk},
    {"StrayBytesWithoutEnd", {"--stream-after", "5"}, 0, ProgramOk},
    {"SilentFromAnEepromFrame", {"--silent-after", "600"}, 6, NotResponse},
    {"HangUpMidRun", {"--hangup-after", "77"}, 6, NotResponse},
    {"HangUpAfterTheIdentification", {"--hangup-after", "0"}, 6, NotResponse},
};

// The tool's result line and exit code.
struct Outcome {
  int code = -1;
  json result;
};

Outcome Finish(ChildProcess& tool) {
  Outcome outcome;
  std::string line;
  while (tool.readLine(&line, 60'000)) {
    const json e = json::parse(line, nullptr, false);  // the Windows console's \r is white space
    if (!e.is_discarded() && e.value("event", "") == "result") outcome.result = e;
  }
  EXPECT_TRUE(tool.wait(60'000)) << "the tool did not end";
  outcome.code = tool.exitCode();
  return outcome;
}

class FaultTable : public testing::TestWithParam<FaultCase> {
 protected:
  void SetUp() override {
    if (!wine.complete()) GTEST_SKIP() << "no Windows build to try (tools/test-windows runs these)";
    mkdir(dir.file("ports").c_str(), 0700);
    mkdir(dir.file("config").c_str(), 0700);
  }
  void TearDown() override {
    if (!link.empty()) unlink(link.c_str());
  }
  DevsimProcess& device(const std::string& port) {
    std::vector<std::string> args = {"--chip", "0x48"};
    args.insert(args.end(), GetParam().device.begin(), GetParam().device.end());
    auto sim = std::make_unique<DevsimProcess>();
    std::string error;
    EXPECT_TRUE(sim->start({dir.file("ports"), port, "", args, {}}, &error)) << error;
    sims.push_back(std::move(sim));
    return *sims.back();
  }

  const WineSetup wine = WineFromEnvironment();
  ScratchDir dir;
  std::string link;
  std::vector<std::unique_ptr<DevsimProcess>> sims;
};

TEST_P(FaultTable, BothToolsEndAlike) {
  const FaultCase& c = GetParam();
  device("COM1");
  const std::string windowsPort = "COM" + std::to_string(WindowsPort);
  link = LinkComPort(wine.prefix, WindowsPort, device(windowsPort).ptsPath());
  ASSERT_NE(link, "");

  ChildProcess linuxTool, windowsTool;
  ASSERT_TRUE(linuxTool.start(LinuxTool, {"-p", "COM1", "--json"},
                          {"TARVIK_PORTS_DIR=" + dir.file("ports"),
                           "XDG_CONFIG_HOME=" + dir.file("config")}));
  ASSERT_TRUE(wine.start(windowsTool, wine.tool, {"-p", windowsPort, "--json"}));
  const Outcome onLinux = Finish(linuxTool);
  const Outcome onWindows = Finish(windowsTool);

  for (const Outcome* o : {&onLinux, &onWindows}) {
    SCOPED_TRACE(o == &onLinux ? "Linux" : "Windows");
    EXPECT_EQ(o->code, c.code);
    ASSERT_TRUE(o->result.is_object()) << "no result line";
    EXPECT_EQ(o->result.value("text", ""), c.text);
    EXPECT_EQ(o->result.value("code", -1), c.code);
  }
  for (const char* field : {"frames", "resends", "bytesOut"})
    EXPECT_EQ(onWindows.result.value(field, -1), onLinux.result.value(field, -1)) << field;
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTable, testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
