// The headless tool as the end-to-end tests run it: the built executable in a scratch ports
// folder and settings folder, against tarvik-devsim devices, its output read as JSON Lines.
#pragma once

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/devsim_process.h"
#include "support/scratch_dir.h"

using nlohmann::json;

inline const std::string Tool = TARVIK_BINARY_DIR "/tarvik-kap-dl-01.24.04.00-cli";

struct ToolRun {
  int code = -1;
  std::vector<std::string> lines;  // standard output
  std::vector<json> events;        // the lines as JSON, where they parse
  bool allParse = true;
  const json& last() const {
    static const json none;
    return events.empty() ? none : events.back();
  }
  std::vector<json> of(const std::string& kind) const {
    std::vector<json> found;
    for (const json& e : events)
      if (e.value("event", "") == kind) found.push_back(e);
    return found;
  }
};

class Cli : public testing::Test {
 protected:
  void SetUp() override {
    mkdir(dir.file("ports").c_str(), 0700);
    mkdir(dir.file("config").c_str(), 0700);
  }
  std::vector<std::string> environment() const {
    std::vector<std::string> env = {"TARVIK_PORTS_DIR=" + dir.file("ports"),
                                    "XDG_CONFIG_HOME=" + dir.file("config")};
    env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
    return env;
  }
  DevsimProcess& device(std::vector<std::string> args, const std::string& port = "COM1") {
    const std::string out = dir.file("devsim-" + port + "-" + std::to_string(devices.size()));
    mkdir(out.c_str(), 0700);
    auto sim = std::make_unique<DevsimProcess>();
    std::string error;
    EXPECT_TRUE(sim->start({dir.file("ports"), port, out, std::move(args), {}}, &error)) << error;
    devices.push_back(std::move(sim));
    return *devices.back();
  }
  bool start(ChildProcess& tool, std::vector<std::string> args) {
    return tool.start(Tool, args, environment());
  }
  // Takes one line of output into run; false at the end of the output or on time-out.
  static bool take(ChildProcess& tool, ToolRun* run, int timeoutMs) {
    std::string line;
    if (!tool.readLine(&line, timeoutMs)) return false;
    run->lines.push_back(line);
    const json e = json::parse(line, nullptr, false);
    if (e.is_discarded() || !e.is_object() || e.value("v", 0) != 1 || !e.contains("event"))
      run->allParse = false;
    else
      run->events.push_back(e);
    return true;
  }
  // Reads output into run until an event the test waits for; false when none came.
  template <typename Wanted>
  static bool readUntil(ChildProcess& tool, ToolRun* run, Wanted wanted, int timeoutMs = 30'000) {
    for (size_t seen = run->events.size(); take(tool, run, timeoutMs);)
      for (; seen < run->events.size(); ++seen)
        if (wanted(run->events[seen])) return true;
    return false;
  }
  static auto event(const std::string& kind) {
    return [kind](const json& e) { return e.value("event", "") == kind; };
  }
  // Reads the tool's output to its end (after what run holds) and waits for its exit.
  static ToolRun finish(ChildProcess& tool, ToolRun run = {}, int timeoutMs = 60'000) {
    while (take(tool, &run, timeoutMs)) {
    }
    EXPECT_TRUE(tool.wait(timeoutMs)) << "the tool did not end";
    run.code = tool.exitCode();
    return run;
  }
  ToolRun run(std::vector<std::string> args) {
    ChildProcess tool;
    EXPECT_TRUE(start(tool, std::move(args)));
    return finish(tool);
  }
  // The tool with its standard error on standard output: its messages as lines.
  ToolRun runMerged(std::vector<std::string> args) {
    args.insert(args.begin(), {"-c", "exec \"$0\" \"$@\" 2>&1", Tool});
    ChildProcess tool;
    EXPECT_TRUE(tool.start("/bin/sh", args, environment()));
    return finish(tool);
  }

  ScratchDir dir;
  std::vector<std::unique_ptr<DevsimProcess>> devices;
  std::vector<std::string> extraEnvironment;  // "NAME=value" for the tool
};
