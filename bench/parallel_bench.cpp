// The parallel benchmark: N devices updated at once, each its own simulated device (slot 9's
// image, the simulator's time model on), as a production line runs several stations on one
// computer: N headless tools started side by side, and one tool given the N ports (a worker
// process per port). For each N and way: every device's time over its physical limit (the
// simulator's session time from the first byte to the last, over the time the line and the
// device need), the tool's own share of it (from its trace: from each answer read to the
// next write), and the wall time for all N.
//
// With --windows, the Windows build of the tool under Wine and the Linux tool instead, one
// device at a time, in turns: the same measures for each platform and Windows against Linux.
// The Windows tool reaches its device through a COM link in the Wine prefix's dosdevices.
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "simulator_arguments.h"
#include "support/child_process.h"
#include "support/devsim_process.h"
#include "support/devsim_report.h"
#include "support/scratch_dir.h"

namespace {

int64_t NowUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000000 + ts.tv_nsec / 1000;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string ReportPath(const ScratchDir& dir, int n, int round, int device) {
  return dir.file("report-n" + std::to_string(n) + "-r" + std::to_string(round) + "-" +
                  std::to_string(device) + ".json");
}

// How the N devices are started: N tools, or one tool with N ports.
enum class Way { SeparateTools, OneCommand };

// The trace of device k's tool: the one-command tool adds each port's name to the trace it
// was given ("trace.jsonl" becomes "trace.COM3.jsonl").
std::string TraceBase(const ScratchDir& dir, int n, int round) {
  return dir.file("trace-n" + std::to_string(n) + "-r" + std::to_string(round));
}
std::string TracePath(const ScratchDir& dir, int n, int round, int k, Way way,
                      const std::string& port) {
  return TraceBase(dir, n, round) + (way == Way::OneCommand ? "." + port : "-" + std::to_string(k)) +
         ".jsonl";
}

// How a tool is started: the program, the arguments before the tool's own, its
// environment, and for a Windows tool the Wine prefix whose COM links reach the devices.
struct Launcher {
  std::string name;  // Linux, Windows
  std::string program;
  std::vector<std::string> leading;
  std::vector<std::string> environment;
  std::string winePrefix;  // empty: a Linux tool, which finds its ports in the ports folder
};

// The port a tool is given for device k, its link in the Wine prefix if it needs one, and
// the trace path as the tool names it. A Windows tool's COM ports start at COM5: Wine's
// mount manager rewrites com1 to com4 with the serial devices it finds.
int PortNumber(const Launcher& l, int k) { return l.winePrefix.empty() ? k : k + 4; }
std::string ToolPath(const Launcher& l, const std::string& path) {
  return l.winePrefix.empty() ? path : "Z:" + path;
}

// The tool's own share of an update, from its trace: the time from each answer's last byte
// read to the next write, summed, in milliseconds.
double ToolTimeMs(const std::string& tracePath) {
  std::ifstream file(tracePath);
  std::string line;
  int64_t lastIn = -1;
  int64_t total = 0;
  while (std::getline(file, line)) {
    const nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
    if (e.is_discarded() || !e.contains("dir")) continue;
    const int64_t us = e.value("us", int64_t{0});
    if (e["dir"] == "in") {
      lastIn = us;
    } else {
      if (lastIn >= 0) total += us - lastIn;
      lastIn = -1;
    }
  }
  return static_cast<double>(total) / 1e3;
}

struct Round {
  std::vector<double> ratios;  // one per device
  std::vector<double> toolMs;  // one per tool
  double wallSeconds = 0;
  bool ok = true;
};

// N devices, and N tools or one tool for all of them, started together; ok false when
// anything failed.
Round RunRound(int n, Way way, const Launcher& tool, const std::vector<std::string>& extra,
               const ScratchDir& dir, int round) {
  Round result;
  const std::string ports = dir.file("ports");
  std::vector<std::unique_ptr<DevsimProcess>> sims;
  std::vector<std::string> links;
  for (int k = 1; k <= n; ++k) {
    // Only the report: a transcript written as frames come would slow the device down.
    std::vector<std::string> args = {"--chip", "0x48", "--line-rate", "--report",
                                     ReportPath(dir, n, round, k)};
    args.insert(args.end(), extra.begin(), extra.end());
    auto sim = std::make_unique<DevsimProcess>();
    std::string error;
    const std::string port = "COM" + std::to_string(PortNumber(tool, k));
    if (!sim->start({ports, port, "", args, {}}, &error)) {
      std::fprintf(stderr, "tarvik-devsim: %s\n", error.c_str());
      result.ok = false;
      return result;
    }
    if (!tool.winePrefix.empty()) {
      links.push_back(tool.winePrefix + "/dosdevices/com" + std::to_string(PortNumber(tool, k)));
      unlink(links.back().c_str());
      if (symlink(sim->ptsPath().c_str(), links.back().c_str()) != 0) result.ok = false;
    }
    sims.push_back(std::move(sim));
  }
  std::vector<std::unique_ptr<ChildProcess>> tools;
  const int64_t start = NowUs();
  std::vector<std::string> environment = tool.environment;
  environment.push_back("TARVIK_PORTS_DIR=" + ports);
  const auto portName = [&](int k) { return "COM" + std::to_string(PortNumber(tool, k)); };
  const auto startTool = [&](const std::string& portList, const std::string& trace) {
    std::vector<std::string> args = tool.leading;
    args.insert(args.end(), {"-p", portList, "-q", "--trace", ToolPath(tool, trace)});
    tools.push_back(std::make_unique<ChildProcess>());
    if (!tools.back()->start(tool.program, args, environment)) result.ok = false;
  };
  if (way == Way::OneCommand) {
    std::string list;
    for (int k = 1; k <= n; ++k) list += (k > 1 ? "," : "") + portName(k);
    startTool(list, TraceBase(dir, n, round) + ".jsonl");
  } else {
    for (int k = 1; k <= n; ++k)
      startTool(portName(k), TracePath(dir, n, round, k, way, portName(k)));
  }
  for (auto& t : tools) {
    std::string line;
    while (t->readLine(&line, 120'000)) {
    }
    if (!t->wait(120'000) || t->exitCode() != 0) result.ok = false;
  }
  result.wallSeconds = static_cast<double>(NowUs() - start) / 1e6;
  for (const std::string& link : links) unlink(link.c_str());
  for (int k = 1; k <= n; ++k) {
    if (sims[static_cast<size_t>(k) - 1]->stop() != 0) result.ok = false;
    DevsimReport report;
    std::string error;
    if (!ReadDevsimReport(ReportPath(dir, n, round, k), &report, &error) ||
        report.physicalLimitUs <= 0) {
      std::fprintf(stderr, "%s\n", error.empty() ? "a report without a session" : error.c_str());
      result.ok = false;
      continue;
    }
    result.ratios.push_back(static_cast<double>(report.sessionUs) /
                            static_cast<double>(report.physicalLimitUs));
    result.toolMs.push_back(
        ToolTimeMs(TracePath(dir, n, round, k, way, "COM" + std::to_string(PortNumber(tool, k)))));
  }
  return result;
}

// One line of the table for each kind of run, measured round by round so that a change in
// the machine's load falls on every kind.
struct Kind {
  std::string label;  // the first columns of its row
  int n;
  const Launcher* tool;
  Way way = Way::SeparateTools;
};

struct Samples {
  std::vector<double> ratios, walls, toolMs;
};

bool Measure(const std::vector<Kind>& kinds, int runs, const std::vector<std::string>& extra,
             std::vector<Samples>* samples) {
  ScratchDir dir;
  dir.folder("ports");
  samples->assign(kinds.size(), Samples{});
  bool allOk = true;
  for (int r = 0; r < runs; ++r) {
    for (size_t i = 0; i < kinds.size(); ++i) {
      const Kind& kind = kinds[i];
      const Round round =
          RunRound(kind.n, kind.way, *kind.tool, extra, dir, static_cast<int>(i) * runs + r);
      allOk = allOk && round.ok;
      Samples& s = (*samples)[i];
      s.ratios.insert(s.ratios.end(), round.ratios.begin(), round.ratios.end());
      s.toolMs.insert(s.toolMs.end(), round.toolMs.begin(), round.toolMs.end());
      s.walls.push_back(round.wallSeconds);
      std::fprintf(stderr, "run %d %s: wall %.3f s, ratios", r + 1, kind.label.c_str(),
                   round.wallSeconds);
      for (double x : round.ratios) std::fprintf(stderr, " %.4f", x);
      std::fprintf(stderr, "%s\n", round.ok ? "" : " (a run failed)");
    }
  }
  return allOk;
}

// The rows: each kind's median ratio with its range, against the first kind's median.
void PrintRows(const std::vector<Kind>& kinds, const std::vector<Samples>& samples) {
  const double first = Median(samples.front().ratios);
  for (size_t i = 0; i < kinds.size(); ++i) {
    const Samples& s = samples[i];
    const double median = Median(s.ratios);
    std::printf("| %s | %zu | %.4f (%.4f-%.4f) | %+.1f %% | %.0f (%.0f) | %.2f |\n",
                kinds[i].label.c_str(), s.ratios.size(), median,
                s.ratios.empty() ? 0 : *std::min_element(s.ratios.begin(), s.ratios.end()),
                s.ratios.empty() ? 0 : *std::max_element(s.ratios.begin(), s.ratios.end()),
                first > 0 ? (median / first - 1) * 100 : 0.0, Median(s.toolMs),
                s.toolMs.empty() ? 0 : *std::max_element(s.toolMs.begin(), s.toolMs.end()),
                Median(s.walls));
  }
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"N devices updated at once (slot 9, line rate): N headless tools side by side, "
               "and one tool given the N ports; or, with --windows, the Windows tool under Wine "
               "against the Linux tool"};
  int runs = 5;
  std::vector<int> counts = {1, 2, 4};
  std::string windowsTool;
  std::string wine = "/usr/lib/wine/wine64";
  std::string winePrefix;
  std::vector<std::string> extra;
  app.add_option("--runs", runs, "rounds per kind of run; the table gives medians")
      ->check(CLI::Range(1, 1000))
      ->capture_default_str();
  app.add_option("--counts", counts, "how many tools and devices at once")
      ->delimiter(',')
      ->check(CLI::Range(1, 64))
      ->capture_default_str();
  app.add_option("--windows", windowsTool,
                 "the Windows tool (<release>-cli.exe): run it under Wine and the Linux tool "
                 "in turns, one device at a time")
      ->check(CLI::ExistingFile);
  app.add_option("--wine", wine, "the Wine loader")->capture_default_str();
  app.add_option("--wine-prefix", winePrefix, "the Wine prefix (default: $WINEPREFIX)");
  app.footer("After --: further options for every tarvik-devsim, e.g. -- --late-all 1");
  const int own = SplitSimulatorArguments(argc, argv, &extra);
  try {
    app.parse(own, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "%s: %s\nRun with --help for the options.\n", argv[0], e.what());
    return 2;
  }

  const Launcher linuxTool{"Linux", TARVIK_CLI, {}, {}, ""};
  std::vector<Kind> kinds;
  Launcher windows;
  if (!windowsTool.empty()) {
    if (winePrefix.empty() && std::getenv("WINEPREFIX") != nullptr) winePrefix = std::getenv("WINEPREFIX");
    if (winePrefix.empty()) {
      std::fprintf(stderr, "--windows needs a Wine prefix (--wine-prefix or WINEPREFIX)\n");
      return 2;
    }
    windows = {"Windows", wine, {windowsTool}, {"WINEPREFIX=" + winePrefix, "WINEDEBUG=-all"}, winePrefix};
    kinds = {{"Linux", 1, &linuxTool}, {"Windows under Wine", 1, &windows}};
    std::printf("| tool | devices | time / physical limit, median (min-max) | vs Linux | "
                "the tool's own time per update ms, median (max) | wall time s, median |\n"
                "|---|---|---|---|---|---|\n");
  } else {
    for (int n : counts) {
      kinds.push_back({std::to_string(n) + " | separate tools", n, &linuxTool});
      if (n > 1) kinds.push_back({std::to_string(n) + " | one command", n, &linuxTool, Way::OneCommand});
    }
    std::printf("| devices at once | started as | devices | time / physical limit, median "
                "(min-max) | vs one alone | the tool's own time per update ms, median (max) | "
                "wall time s, median |\n|---|---|---|---|---|---|---|\n");
  }
  std::vector<Samples> samples;
  const bool allOk = Measure(kinds, runs, extra, &samples);
  PrintRows(kinds, samples);
  return allOk ? 0 : 1;
}
