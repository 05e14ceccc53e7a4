// The parallel benchmark: N devices updated at once, each its own simulated device (slot 9's
// image, the simulator's time model on), as a production line runs several stations on one
// computer: N headless tools started side by side, and one tool given the N ports (a worker
// process per port). For each N and way: every device's time over its physical limit (the
// simulator's session time from the first byte to the last, over the time the line and the
// device need), the tool's own share of it (from its trace: from each answer read to the
// next write), and the wall time for all N.
#include <sys/stat.h>
#include <time.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/devsim_process.h"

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

// How the N devices are started: N tools, or one tool with N ports.
enum class Way { SeparateTools, OneCommand };

const char* WayName(Way way) { return way == Way::OneCommand ? "one command" : "separate tools"; }

std::string RunName(int n, Way way, int round) {
  return "n" + std::to_string(n) + (way == Way::OneCommand ? "-one" : "-sep") + "-r" +
         std::to_string(round);
}

std::string ReportPath(const ScratchDir& dir, const std::string& run, int device) {
  return dir.file("report-" + run + "-" + std::to_string(device) + ".json");
}

// The trace of port k: the one-command tool adds the port's name to the trace it was given.
std::string TracePath(const ScratchDir& dir, const std::string& run, int device, Way way) {
  const std::string port = "COM" + std::to_string(device);
  return way == Way::OneCommand ? dir.file("trace-" + run + "." + port + ".jsonl")
                                : dir.file("trace-" + run + "-" + port + ".jsonl");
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
Round RunRound(int n, Way way, const std::string& tool, const std::vector<std::string>& extra,
               const ScratchDir& dir, int round) {
  Round result;
  const std::string name = RunName(n, way, round);
  const std::string ports = dir.file("ports");
  std::vector<std::unique_ptr<DevsimProcess>> sims;
  for (int k = 1; k <= n; ++k) {
    // Only the report: a transcript written as frames come would slow the device down.
    std::vector<std::string> args = {"--chip", "0x48", "--line-rate", "--report",
                                     ReportPath(dir, name, k)};
    args.insert(args.end(), extra.begin(), extra.end());
    auto sim = std::make_unique<DevsimProcess>();
    std::string error;
    if (!sim->start({ports, "COM" + std::to_string(k), "", args, {}}, &error)) {
      std::fprintf(stderr, "tarvik-devsim: %s\n", error.c_str());
      result.ok = false;
      return result;
    }
    sims.push_back(std::move(sim));
  }
  std::vector<std::unique_ptr<ChildProcess>> tools;
  const std::vector<std::string> environment = {"TARVIK_PORTS_DIR=" + ports};
  const int64_t start = NowUs();
  if (way == Way::OneCommand) {
    std::string list;
    for (int k = 1; k <= n; ++k) list += (k > 1 ? "," : "") + std::string("COM") + std::to_string(k);
    tools.push_back(std::make_unique<ChildProcess>());
    tools.back()->start(tool, {"-p", list, "-q", "--trace", dir.file("trace-" + name + ".jsonl")},
                        environment);
  } else {
    for (int k = 1; k <= n; ++k) {
      tools.push_back(std::make_unique<ChildProcess>());
      tools.back()->start(tool, {"-p", "COM" + std::to_string(k), "-q", "--trace",
                                 TracePath(dir, name, k, way)},
                          environment);
    }
  }
  for (auto& t : tools) {
    std::string line;
    while (t->readLine(&line, 120'000)) {
    }
    if (!t->wait(120'000) || t->exitCode() != 0) result.ok = false;
  }
  result.wallSeconds = static_cast<double>(NowUs() - start) / 1e6;
  for (int k = 1; k <= n; ++k) {
    if (sims[static_cast<size_t>(k) - 1]->stop() != 0) result.ok = false;
    std::ifstream file(ReportPath(dir, name, k));
    const nlohmann::json report = nlohmann::json::parse(file, nullptr, false);
    if (report.is_discarded()) {
      result.ok = false;
      continue;
    }
    const double limit = report.value("physicalLimitUs", 0.0);
    const double session = report.value("sessionUs", 0.0);
    if (limit > 0) result.ratios.push_back(session / limit);
    result.toolMs.push_back(ToolTimeMs(TracePath(dir, name, k, way)));
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  std::vector<int> counts = {1, 2, 4};
  std::vector<std::string> extra;
  CLI::App app("N devices updated at once: N headless tools side by side, and one tool given "
               "the N ports; each device's time over its physical limit");
  app.add_option("--runs", runs, "rounds per count and way; the table gives medians")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--counts", counts, "how many devices at once")
      ->delimiter(',')
      ->check(CLI::Range(1, 32))
      ->capture_default_str();
  app.add_option("simulator", extra, "options for every tarvik-devsim, after --");
  CLI11_PARSE(app, argc, argv);
  const std::string tool = TARVIK_CLI;

  ScratchDir dir;
  mkdir(dir.file("ports").c_str(), 0700);
  std::printf("| devices at once | started as | devices | time / physical limit, median (min-max) | "
              "vs one alone | the tool's own time per update ms, median (max) | wall time s, "
              "median |\n|---|---|---|---|---|---|---|\n");
  // Round by round, every N and way in turn, so that a change in the machine's load falls on
  // all of them.
  struct Samples {
    int n = 0;
    Way way = Way::SeparateTools;
    std::vector<double> ratios, walls, toolMs;
  };
  std::vector<Samples> samples;
  for (const int n : counts)
    for (const Way way : {Way::SeparateTools, Way::OneCommand})
      if (n > 1 || way == Way::SeparateTools) samples.push_back({n, way, {}, {}, {}});
  bool allOk = true;
  for (int r = 0; r < runs; ++r) {
    for (Samples& s : samples) {
      const Round round = RunRound(s.n, s.way, tool, extra, dir, r);
      allOk = allOk && round.ok;
      s.ratios.insert(s.ratios.end(), round.ratios.begin(), round.ratios.end());
      s.toolMs.insert(s.toolMs.end(), round.toolMs.begin(), round.toolMs.end());
      s.walls.push_back(round.wallSeconds);
      std::fprintf(stderr, "run %d N=%d %s: wall %.3f s, ratios", r + 1, s.n, WayName(s.way),
                   round.wallSeconds);
      for (double x : round.ratios) std::fprintf(stderr, " %.4f", x);
      std::fprintf(stderr, "%s\n", round.ok ? "" : " (a run failed)");
    }
  }
  const double single = Median(samples.front().ratios);
  for (const Samples& s : samples) {
    const double median = Median(s.ratios);
    std::printf("| %d | %s | %zu | %.4f (%.4f-%.4f) | %+.1f %% | %.0f (%.0f) | %.2f |\n", s.n,
                WayName(s.way), s.ratios.size(), median,
                s.ratios.empty() ? 0 : *std::min_element(s.ratios.begin(), s.ratios.end()),
                s.ratios.empty() ? 0 : *std::max_element(s.ratios.begin(), s.ratios.end()),
                single > 0 ? (median / single - 1) * 100 : 0.0, Median(s.toolMs),
                s.toolMs.empty() ? 0 : *std::max_element(s.toolMs.begin(), s.toolMs.end()),
                Median(s.walls));
  }
  return allOk ? 0 : 1;
}
