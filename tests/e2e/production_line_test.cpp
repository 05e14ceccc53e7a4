// The headless tool on a production line: ports that come and go, ports chosen by what they
// are, several ports in one command, a record of every board, a trace that survives a kill,
// identifying without writing, and command lines that must be refused.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "e2e/tool_fixture.h"
#include "platform/serial_device.h"
#include "support/built_in_image.h"
#include "support/csv_fields.h"
#include "support/devsim_report.h"
#include "support/expected_run.h"

namespace {

// Reads a file into its lines without their line feeds. A file that cannot be opened gives an
// empty vector, and the callers' size checks then fail on it.
std::vector<std::string> FileLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// Compares what a run of the built-in image (0x48, 9) should leave in the device with the dump
// that device wrote. An empty string means they match; any other text describes the difference.
// device picks which of the DevsimProcess's dumps is read.
std::string Expected48(const DevsimProcess& sim, int device = 1) {
  return CompareWithDump(ExpectRun(BuiltInImage(0x48, 9)), ReadIntelHex(sim.dumpPath(device)));
}

// Returns how many bytes the device received from the tool, as its report gives it. An unreadable
// report records a test failure and returns -1, so a later check for 0 also fails.
int64_t BytesToDevice(const DevsimProcess& sim) {
  DevsimReport report;
  std::string error;
  if (!ReadDevsimReport(sim.reportPath(), &report, &error)) {
    ADD_FAILURE() << error;
    return -1;
  }
  return report.bytesToDevice;
}

// COM100 has no device of the fixed table: it is there only while its link is.
TEST_F(Cli, WaitsForAPortThatIsNotThereYetOrHeld) {
  // There is one case for each way the port can be missing. code is the exit code the tool must
  // end with.
  const struct {
    const char* what;
    std::vector<std::string> args;
    bool held;   // else absent
    bool freed;  // the device appears, or its holder lets go, once the tool waits
    int code;
  } cases[] = {
      {"appears", {"--wait=30"}, false, true, 0},
      {"held, then free", {"--wait"}, true, true, 0},
      {"never appears", {"--wait=0.5"}, false, false, 3},
      {"still held", {"--wait=0.5"}, true, false, 3},
      {"without waiting", {}, false, false, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the previous case's devices, so devices.back() below is the device this case makes.
    devices.clear();
    SerialHandle held = NoSerialHandle;
    if (c.held) {
      // For a held port the device exists from the start. The test opens its pseudo-terminal
      // itself, so the tool finds the port taken.
      const std::string pts = device({"--chip", "0x48"}, "COM100").ptsPath();
      ASSERT_EQ(SerialOpen(pts.c_str(), &held), SerialOk);
    }
    std::vector<std::string> args = {"-p", "COM100", "--json"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ChildProcess tool;
    ASSERT_TRUE(start(tool, args));
    ToolRun r;
    // Only cases with a --wait option must announce a wait. Without one, readUntil reads to the
    // end of the tool's output and returns false.
    const bool waited = readUntil(tool, &r, event("wait"), 10'000);
    EXPECT_EQ(waited, !c.args.empty());
    if (waited) {
      EXPECT_EQ(r.of("wait")[0]["reason"], c.held ? "held" : "absent");
    }
    // The port is freed or created only after the wait event, so the tool must notice the change
    // while it is waiting. In the failing cases the handle stays open until the tool has ended, so
    // the 0.5 s wait runs out.
    if (c.freed && c.held) SerialClose(held);
    if (c.freed && !c.held) device({"--chip", "0x48"}, "COM100");
    r = finish(tool, r);
    if (!c.freed && c.held) SerialClose(held);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.last()["event"], "result");
    EXPECT_EQ(r.last()["code"], c.code);
    // Only a successful run leaves a dump to check. The last device made is the one the tool
    // programmed.
    if (c.code == 0) {
      ASSERT_EQ(devices.back()->stop(), 0);
      EXPECT_EQ(Expected48(*devices.back()), "");
    }
  }
}

TEST_F(Cli, RepeatWaitsForAPortThatLeavesWithItsBoard) {
  // The adapter sits on the board: its port goes when the board goes, and comes back with
  // the next board.
  DevsimProcess* first = &device({"--chip", "0x48"}, "COM100");
  ChildProcess tool;
  ASSERT_TRUE(start(tool, {"-p", "COM100", "--json", "--repeat", "--count", "2"}));
  ToolRun r;
  // The first device is stopped only after its result, so the port vanishes between boards. The
  // following wait event must give the reason "absent".
  ASSERT_TRUE(readUntil(tool, &r, event("result")));
  ASSERT_EQ(first->stop(), 0);
  ASSERT_TRUE(readUntil(tool, &r, event("wait")));
  EXPECT_EQ(r.of("wait")[0]["reason"], "absent");
  // The second device takes the same port name, which ends the wait. With --count 2, the summary
  // must then count both boards.
  DevsimProcess& second = device({"--chip", "0x48"}, "COM100");
  r = finish(tool, r);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.last()["event"], "summary");
  EXPECT_EQ(r.last()["programmed"], 2);
  EXPECT_TRUE(r.of("error").empty());
  ASSERT_EQ(second.stop(), 0);
  EXPECT_EQ(Expected48(*first), "");
  EXPECT_EQ(Expected48(second), "");
}

TEST_F(Cli, ChoosesAPortByItsUsbIdentityOrStablePath) {
  // Three adapters as the system lists them: one with its own serial number, and the two
  // ports of a dual adapter that share one.
  std::vector<DevsimProcess*> sims;
  for (const char* port : {"COM1", "COM2", "COM3"})
    sims.push_back(&device({"--chip", "0x48"}, port));
  // Writes a port listing with one listed-port JSON line per adapter, each line pointing at a
  // simulated device. The tool gets the listing through TARVIK_PORT_LISTING below.
  const std::string listing = dir.file("listing.jsonl");
  {
    std::ofstream file(listing);
    const struct {
      const char* port;
      const char* product;
      const char* serial;
    } adapters[] = {
        {"COM33", "6001", "FIX1"}, {"COM34", "6010", "FT2X"}, {"COM35", "6010", "FT2X"}};
    // Adapter i is backed by sims[i], so a case's programmed index names the adapter that must be
    // picked.
    for (int i = 0; i < 3; ++i)
      file << json{{"event", "listed-port"}, {"port", adapters[i].port},
                   {"device", sims[i]->ptsPath()}, {"vendorId", "0403"},
                   {"productId", adapters[i].product}, {"serialNumber", adapters[i].serial}}
                  .dump()
           << "\n";
  }
  // Must be set before any run, because environment() appends it to every start of the tool.
  extraEnvironment = {"TARVIK_PORT_LISTING=" + listing};
  mkdir(dir.file("by-id").c_str(), 0700);
  const std::string byId = dir.file("by-id/usb-Maker_Fixture_FT2X-if01-port0");
  // A by-id style path that resolves to the third device's pseudo-terminal.
  ASSERT_EQ(symlink(sims[2]->ptsPath().c_str(), byId.c_str()), 0);

  // In the first case, usb:fix1 matches the serial FIX1 despite its case and programs device 0.
  // The dual adapter's product and serial match two ports, so that choice is refused with both
  // ports listed. NONE matches nothing, and all three ports come back as candidates. The by-id
  // link programs device 2.
  const struct {
    std::string port;
    int code;
    int programmed;     // which device, from 0; -1: none
    size_t candidates;  // listed with the error
  } cases[] = {
      {"usb:fix1", 0, 0, 0},
      {"usb:0403:6010:FT2X", 3, -1, 2},
      {"usb:NONE", 3, -1, 3},
      {byId, 0, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.port);
    const ToolRun r = run({"-p", c.port, "--json"});
    EXPECT_EQ(r.code, c.code);
    EXPECT_TRUE(r.allParse);
    EXPECT_EQ(r.last()["event"], "result");
    if (c.programmed >= 0) {
      // For a by-id path, the start event must keep the path as given, not the pseudo-terminal it
      // resolves to.
      EXPECT_EQ(r.of("start")[0]["device"], c.port == byId ? byId : sims[c.programmed]->ptsPath());
      EXPECT_EQ(r.of("device").size(), 1u);
      continue;
    }
    ASSERT_EQ(r.of("error").size(), 1u);
    EXPECT_EQ(r.of("error")[0]["candidates"].size(), c.candidates);
    // A refused choice ends before any search event, so no device is probed.
    EXPECT_TRUE(r.of("search").empty());
  }
  // No other device was touched.
  EXPECT_EQ(sims[1]->stop(), 0);
  // sims[1] is the first port of the dual adapter, and no case chooses it. Its report must show 0
  // bytes received.
  EXPECT_EQ(BytesToDevice(*sims[1]), 0);
  // The listing comes back as --list-ports shows it, with the identity --port takes.
  const ToolRun listed = run({"--list-ports", "--json"});
  ASSERT_EQ(listed.of("listed-port").size(), 3u);
  // The identity joins vendor, product and serial as the listing gives them: 0403, 6001 and FIX1
  // become usb:0403:6001:FIX1.
  EXPECT_EQ(listed.of("listed-port")[0]["identity"], "usb:0403:6001:FIX1");
}

TEST_F(Cli, ProgramsFourPortsInOneCommandAndRecordsEveryBoard) {
  std::vector<DevsimProcess*> sims;
  for (const char* port : {"COM1", "COM2", "COM3"})
    sims.push_back(&device({"--chip", "0x48"}, port));
  sims.push_back(&device({"--chip", "0x41"}, "COM4"));  // a chip this release refuses
  const std::string record = dir.file("line.csv");
  // Both -p forms are mixed here, a comma list and repeated options, giving four ports in one
  // command. --record, --tag and --trace apply to all four.
  const ToolRun r = run({"-p", "COM1,COM2", "-p", "COM3", "-p", "COM4", "--json", "--record",
                         record, "--tag", "lot=L7", "--trace", dir.file("line.jsonl")});
  // COM4's refusal ends with 5 and the other three ports with 0, so the command must end with the
  // worst of 0, 0, 0 and 5.
  EXPECT_EQ(r.code, 5) << "the worst port's";
  EXPECT_TRUE(r.allParse);
  const std::set<std::string> ports = {"COM1", "COM2", "COM3", "COM4"};
  // Every event except the summary must name one of the four ports, so the output of ports running
  // side by side can be told apart.
  for (const json& e : r.events)
    if (e["event"] != "summary") {
      EXPECT_EQ(ports.count(e.value("port", "")), 1u) << e.dump();
    }
  ASSERT_EQ(r.of("result").size(), 4u);
  const json& summary = r.last();
  ASSERT_EQ(summary["event"], "summary");
  // devices counts all four boards; programmed counts only the three 0x48 boards.
  EXPECT_EQ(summary["devices"], 4);
  EXPECT_EQ(summary["programmed"], 3);
  EXPECT_EQ(summary["code"], 5);
  ASSERT_EQ(summary["ports"].size(), 4u);
  for (const json& p : summary["ports"])
    EXPECT_EQ(p["code"], p["port"] == "COM4" ? 5 : 0) << p.dump();
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(sims[i]->stop(), 0);
    EXPECT_EQ(Expected48(*sims[i]), "") << "COM" << i + 1;
  }
  // One header line plus one line per board: 1 + 4 = 5.
  const std::vector<std::string> lines = FileLines(record);
  ASSERT_EQ(lines.size(), 5u);
  const std::vector<std::string> header = CsvFields(lines[0]);
  std::map<std::string, std::map<std::string, std::string>> recorded;  // port -> column -> value
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> fields = CsvFields(lines[i]);
    ASSERT_EQ(fields.size(), header.size()) << lines[i];
    // Column 2 holds the port, so recorded is keyed by port whatever order the lines were appended
    // in.
    for (size_t c = 0; c < header.size(); ++c) recorded[fields[2]][header[c]] = fields[c];
  }
  ASSERT_EQ(recorded.size(), 4u);
  for (const std::string& port : ports) {
    SCOPED_TRACE(port);
    EXPECT_EQ(recorded[port]["lot"], "L7");
    EXPECT_EQ(recorded[port]["code"], port == "COM4" ? "5" : "0");
    EXPECT_EQ(recorded[port]["chip"], port == "COM4" ? "0x41" : "0x48");
    // The result text is the one the run showed, surrounding spaces included.
    EXPECT_EQ(recorded[port]["result"], port == "COM4" ? " Error !! " : "Program OK");
    // Each port its own trace, named after it.
    const std::vector<std::string> trace = FileLines(dir.file("line." + port + ".jsonl"));
    ASSERT_GT(trace.size(), 2u);
    // The first trace line must name the port, and the second must be a frame going out to the
    // device.
    EXPECT_NE(trace[0].find("\"" + port + "\""), std::string::npos) << trace[0];
    EXPECT_NE(trace[1].find("\"dir\":\"out\""), std::string::npos) << trace[1];
  }
}

TEST_F(Cli, OneCtrlCStopsEveryPortOfACommand) {
  std::vector<DevsimProcess*> sims;
  for (const char* port : {"COM1", "COM2"})
    sims.push_back(&device({"--chip", "0x48", "--line-rate"}, port));
  ChildProcess tool;
  ASSERT_TRUE(start(tool, {"-p", "COM1,COM2", "--json"}));
  ToolRun r;
  std::set<std::string> writing;
  // The interrupt is sent only once both ports have reported progress, so each port is mid-write
  // when it arrives.
  ASSERT_TRUE(readUntil(tool, &r, [&](const json& e) {
    if (e["event"] == "progress") writing.insert(e.value("port", ""));
    return writing.size() == 2;
  }));
  tool.signal(SIGINT);  // the terminal's Ctrl-C reaches the command's own process
  r = finish(tool, r);
  // 130 is 128 plus SIGINT's number 2, the usual exit code after Ctrl-C. Both ports must report
  // the abort in a result of their own.
  EXPECT_EQ(r.code, 130);
  ASSERT_EQ(r.of("result").size(), 2u);
  for (const json& result : r.of("result")) EXPECT_EQ(result["text"], " User Abort !! ");
  for (DevsimProcess* sim : sims) {
    SerialHandle after = NoSerialHandle;  // the port was let go
    EXPECT_EQ(SerialOpen(sim->ptsPath().c_str(), &after), SerialOk);
    SerialClose(after);
  }
}

TEST_F(Cli, IdentifyShowsTheChecksAndWritesNothing) {
  const struct {
    const char* what;
    std::vector<std::string> device;
    int code;
    const char* text;
    std::vector<json> passed;  // the checks in order: true, false, null (not reached)
  } cases[] = {
      {"would program", {"--chip", "0x48"}, 0, "Ready to program", {true, true, true}},
      {"unknown chip", {"--chip", "0x41"}, 5, " Error !! ", {true, false, nullptr}},
      {"incompatible bootloader", {"--version", "33"}, 5, " Incompatible Bootloader !! ",
       {false, nullptr, nullptr}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    devices.clear();
    DevsimProcess& sim = device(c.device);
    // --identify runs the checks only. The last event carries the action identify and the result
    // text.
    const ToolRun r = run({"-p", "COM1", "--identify", "--json"});
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.last()["text"], c.text);
    EXPECT_EQ(r.last()["action"], "identify");
    std::vector<json> passed;
    for (const json& check : r.of("check")) passed.push_back(check["passed"]);
    // Checks after a failing one report null: the bootloader case fails the first check and never
    // reaches the other two.
    EXPECT_EQ(passed, c.passed);
    if (c.code == 0) {
      // Only the passing case is checked for an image event, and that event must name slot 9.
      EXPECT_EQ(r.of("image").at(0)["slot"], 9);
    }
    ASSERT_EQ(sim.stop(), 0);
    // The device's transcript must hold no entry command and no block, so nothing was written.
    EXPECT_EQ(sim.transcriptCount("\"kind\":\"entry\""), 0);
    EXPECT_EQ(sim.transcriptCount("\"kind\":\"block\""), 0);
  }
}

TEST_F(Cli, AKilledRunKeepsItsTraceAndACutTraceStillReplays) {
  DevsimProcess& sim = device({"--chip", "0x48", "--line-rate"});
  const std::string trace = dir.file("killed.jsonl");
  ChildProcess tool;
  ASSERT_TRUE(start(tool, {"-p", "COM1", "--json", "--trace", trace}));
  ToolRun r;
  // The kill waits for a progress event with done of at least 1500, far enough into the writing
  // for the trace to hold many blocks.
  ASSERT_TRUE(readUntil(tool, &r, [](const json& e) {
    return e["event"] == "progress" && e.value("done", 0) >= 1500;
  }));
  // SIGKILL gives the tool no chance to flush or close its files, so the trace holds only what was
  // written during the run.
  tool.signal(SIGKILL);
  tool.wait(10'000);
  ASSERT_EQ(sim.stop(), 0);
  // Every frame the device received is in the trace: written before it went out.
  int blocks = 0;
  for (const std::string& line : FileLines(trace))
    blocks += line.find("\"dir\":\"out\"") != std::string::npos && line.size() > 60;
  // The trace may hold more blocks than the device received, but never fewer.
  EXPECT_GE(blocks, sim.transcriptCount("\"kind\":\"block\""));
  EXPECT_GT(blocks, 20);

  // Cut at a random byte inside a line, as a power cut would leave it.
  const std::string whole = ReadTextFile(trace);
  std::mt19937 random(std::random_device{}());
  // cut lies in [size/2, size). For a 10000-byte trace that is between 5000 and 9999, always in
  // the second half.
  size_t cut = whole.size() / 2 + random() % (whole.size() / 2);
  while (cut > 0 && (whole[cut - 1] == '\n' || whole[cut] == '\n')) --cut;
  SCOPED_TRACE("cut at byte " + std::to_string(cut) + " of " + std::to_string(whole.size()));
  const std::string cutTrace = dir.file("cut.jsonl");
  std::ofstream(cutTrace) << whole.substr(0, cut);

  // Drops the device that was programmed; the replaying device takes COM1 in its place.
  devices.clear();
  DevsimProcess replay;
  std::string error;
  ASSERT_TRUE(replay.start({dir.file("ports"), "COM1", "", {"--replay", cutTrace}, {}}, &error))
      << error;
  const ToolRun replayed = run({"-p", "COM1", "-q"});
  EXPECT_NE(replayed.code, 0);  // the device falls silent where the trace ends
  replay.stop();
  std::string report;
  // After stop, the replaying device's one-line report is read from its output.
  ASSERT_TRUE(replay.process().readLine(&report, 5000));
  EXPECT_NE(report.find(" 0 differing"), std::string::npos) << report;
  EXPECT_NE(report.find("(a cut trace)"), std::string::npos) << report;
  const std::string traced = report.substr(report.find("replay: ") + 8);
  // The report reads "replay: N of M". stoi stops at the first non-digit, so for "replay: 412 of
  // 412" both calls give 412. Every traced exchange up to the cut must have been replayed.
  EXPECT_EQ(std::stoi(traced), std::stoi(traced.substr(traced.find(" of ") + 4))) << report;
}

TEST_F(Cli, RefusesABadCommandLineBeforeOpeningAPort) {
  DevsimProcess& sim = device({"--chip", "0x48"});
  const std::string missing = dir.file("missing/line.csv");
  const std::string other = dir.file("other.csv");
  std::ofstream(other) << "when,what\n";
  // Each command line must end with code 2. The list holds an empty and a blank port, a trailing
  // comma, a malformed usb identity, an unreadable and a zero wait, and a tag with no record. It
  // also holds a tag without a value, a record in a missing folder, a record over a file with
  // another header, COM1 named again by its path, and two names differing only in case.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"-p", ""},
           {"-p", "  "},
           {"-p", "COM1,"},
           {"-p", "usb:04:6001"},
           {"-p", "COM1", "--wait=soon"},
           {"-p", "COM1", "--wait=0"},
           {"-p", "COM1", "--tag", "lot=L1"},
           {"-p", "COM1", "--record", dir.file("r.csv"), "--tag", "lot"},
           {"-p", "COM1", "--record", missing},
           {"-p", "COM1", "--record", other},
           {"-p", "COM1,COM2", "--record", missing},
           {"-p", "COM1", "-p", sim.ptsPath()},
           {"-p", "COM9,com9"},
       }) {
    const ToolRun r = runMerged(args);
    std::string text;
    // Joins the merged output, so a failing check shows what the tool said.
    for (const std::string& line : r.lines) text += line + "\n";
    EXPECT_EQ(r.code, 2) << text;
  }
  ASSERT_EQ(sim.stop(), 0);
  // Across all thirteen refused command lines the device received no byte.
  EXPECT_EQ(BytesToDevice(sim), 0);
  // A count of 0 is refused in words.
  const ToolRun zero = runMerged({"--repeat", "--count", "0"});
  EXPECT_EQ(zero.code, 2);
  ASSERT_FALSE(zero.lines.empty());
  EXPECT_NE(zero.lines[0].find("at least 1"), std::string::npos) << zero.lines[0];
  EXPECT_LT(zero.lines[0].size(), 100u) << zero.lines[0];
}

TEST_F(Cli, ARecordThatCannotBeWrittenNeverStopsTheRun) {
  DevsimProcess& sim = device({"--chip", "0x48"});
  // Writes to /dev/full fail with no space left, so the record line cannot be kept while the board
  // itself still programs.
  const ToolRun r = run({"-p", "COM1", "--json", "--record", "/dev/full"});
  // The run ends with 7 although the board's result is Program OK; the lost record line alone
  // changes the code.
  EXPECT_EQ(r.code, 7);
  EXPECT_EQ(r.of("result").at(0)["text"], "Program OK");
  ASSERT_EQ(r.of("error").size(), 1u);
  EXPECT_NE(r.of("error")[0]["text"].get<std::string>().find("/dev/full"), std::string::npos);
  EXPECT_EQ(r.last()["event"], "result");  // the lost line is said before it
  ASSERT_EQ(sim.stop(), 0);
  EXPECT_EQ(Expected48(sim), "");
}

}  // namespace
