#include "cli/several_ports.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "cli/cli_view.h"
#include "cli/port_choice.h"
#include "cli/port_display.h"
#include "platform/stop_requests.h"
#include "platform/terminal.h"
#include "platform/text.h"
#include "platform/worker_process.h"
#include "records/board_record.h"
#include "serial/port_names.h"

namespace {

using nlohmann::json;

// How long the parent waits for its workers' output before it looks at the display and
// stop requests again.
constexpr int GatherStepMs = 50;
// A worker whose output has ended is given this long to exit.
constexpr int WorkerExitMs = 10'000;

// One port's worker and what it reported.
struct PortRun {
  std::string name;
  Worker worker;
  std::string pending;  // output not yet a whole line
  bool outputEnded = false;
  int code = -1;
  ResultTally results;
  bool interrupted = false;
};

int Rank(int code) {
  switch (code) {
    case ExitProgrammed: return 0;
    case ExitRecordLost: return 1;
    case ExitNoDevice: return 2;
    case ExitPortUnusable: return 3;
    case ExitRefused: return 4;
    case ExitInterrupted: return 5;
    case ExitFailed: return 6;
    default: return 7;  // bad usage, or a code of no outcome
  }
}

// What can be wrong with the command as a whole is found before any port is opened: a port
// that is no port, two names of one device, a record or trace file that cannot be written.
bool CheckCommand(const CliOptions& options, std::string* error) {
  std::map<std::string, std::string> devices;  // device path (or COM index) -> its port name
  for (const std::string& text : options.ports) {
    PortRequest request;
    if (!ReadPortRequest(text, &request, error)) return false;
    const PortPlace place = LocatePort(request);
    std::string key = place.found == PortFound::Here ? place.device : "";
    if (key.empty() && request.index >= 0) key = ComName(request.index);
    if (key.empty()) continue;
    const auto [at, added] = devices.emplace(key, text);
    if (!added) {
      *error = text + " and " + at->second + " are the same port (" + place.device + ")";
      return false;
    }
  }
  if (!options.record.empty() && !OpenRecord(options.record, options.tags, error)) {
    *error = "record: " + *error;
    return false;
  }
  ResetRecord();  // the workers write it
  for (const std::string& text : options.ports) {
    if (options.trace.empty()) break;
    const std::string path = PortTracePath(options.trace, text);
    FILE* file = OpenFile(path, "w");
    if (file == nullptr) {
      *error = "cannot write " + path;
      return false;
    }
    std::fclose(file);
  }
  return true;
}

void HandleLine(PortRun& run, size_t index, const std::string& line) {
  const json e = json::parse(line, nullptr, false);
  if (!e.is_object()) return;  // not an event: a worker writes nothing else there
  const std::string kind = e.value("event", "");
  if (kind == "summary") {
    run.interrupted = e.value("interrupted", false);
    return;  // the command's own summary counts every port
  }
  if (kind == "result") {
    run.results.add(e.value("code", -1));
  }
  PassOnEvent(line);
  ShowPortEvent(index, e, run.results);
}

// Reads what each worker wrote; false once every worker's output has ended.
bool Gather(std::vector<PortRun>& runs) {
  bool open = false;
  char buffer[4096];
  for (size_t i = 0; i < runs.size(); ++i) {
    PortRun& run = runs[i];
    while (!run.outputEnded) {
      const int n = ReadWorkerOutput(run.worker, buffer, sizeof buffer);
      if (n == 0) break;
      if (n < 0) {
        run.outputEnded = true;
        break;
      }
      run.pending.append(buffer, static_cast<size_t>(n));
      for (size_t end; (end = run.pending.find('\n')) != std::string::npos;) {
        HandleLine(run, i, run.pending.substr(0, end));
        run.pending.erase(0, end + 1);
      }
    }
    open = open || !run.outputEnded;
  }
  return open;
}

void Summarize(const std::vector<PortRun>& runs, int code, bool stopped) {
  json ports = json::array();
  ResultTally all;
  bool interrupted = stopped;
  std::string text = "Summary:";
  for (const PortRun& run : runs) {
    all.add(run.results);
    interrupted = interrupted || run.interrupted;
    json port = run.results.fields();
    port.update({{"port", run.name}, {"code", run.code}});
    ports.push_back(port);
    text += " " + run.name + " " + std::to_string(run.results.programmed) + "/" +
            std::to_string(run.results.devices) + " programmed (exit " +
            std::to_string(run.code) + ");";
  }
  text += " exit " + std::to_string(code) + ": " + Meaning(code);
  json summary = all.fields();
  summary.update({{"event", "summary"}, {"interrupted", interrupted}, {"ports", ports},
                  {"code", code}});
  ReportEvent(summary, "");
  ShowCommandLine(text);
}

}  // namespace

int WorseExit(int a, int b) { return Rank(b) > Rank(a) ? b : a; }

std::string PortTracePath(const std::string& trace, const std::string& port) {
  std::string name;
  for (const char c : port) {
    const bool kept = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    if (kept)
      name += c;
    else if (!name.empty() && name.back() != '-')
      name += '-';
  }
  while (!name.empty() && name.back() == '-') name.pop_back();
  const size_t slash = trace.find_last_of("/\\");
  const size_t dot = trace.find_last_of('.');
  const bool extension =
      dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return extension ? trace.substr(0, dot) + "." + name + trace.substr(dot)
                   : trace + "." + name;
}

int RunSeveralPorts(const CliOptions& options, const std::string& argv0) {
  std::string error;
  if (!CheckCommand(options, &error)) {
    ReportFailure(error);
    return ExitUsage;
  }
  CatchStopRequests(nullptr, ExitInterrupted);
  FILE* human = HumanStream();
  InstallPortDisplay(options.ports, human, TerminalTakesEscapes(human), options.quiet);

  std::vector<PortRun> runs(options.ports.size());
  const std::vector<std::string> common = WorkerArguments(options);
  int code = ExitProgrammed;
  for (size_t i = 0; i < runs.size(); ++i) {
    runs[i].name = options.ports[i];
    std::vector<std::string> args = common;
    args.insert(args.end(), {"--port", options.ports[i]});
    if (!options.trace.empty())
      args.insert(args.end(), {"--trace", PortTracePath(options.trace, options.ports[i])});
    if (StartWorker(argv0, args, &runs[i].worker, &error) != 0) {
      const json failure = {{"event", "error"}, {"port", runs[i].name}, {"text", error}};
      ReportEvent(failure, "");
      ShowPortEvent(i, failure, runs[i].results);
      runs[i].outputEnded = true;
      runs[i].code = ExitPortUnusable;
    }
  }

  // Every stop request goes on to every worker: the first stops their runs, a second ends
  // them at once.
  int forwarded = 0;
  std::vector<Worker> workers;
  for (;;) {
    workers.clear();
    for (const PortRun& run : runs)
      if (!run.outputEnded) workers.push_back(run.worker);
    WaitForWorkerOutput(workers, GatherStepMs);
    const bool open = Gather(runs);
    const int stops = StopRequests();
    for (; forwarded < stops; ++forwarded)
      for (PortRun& run : runs) SendToWorker(run.worker, "s", 1);
    RedrawPorts();
    if (!open) break;
  }
  EndPortDisplay();

  for (PortRun& run : runs) {
    if (run.code < 0) {
      run.code = FinishWorker(run.worker, WorkerExitMs);
      if (run.code < 0) {
        ShowCommandLine(run.name + ": its worker ended without an exit code: the device may hold "
                        "part of the image");
        run.code = ExitFailed;
      }
    }
    code = WorseExit(code, run.code);
  }
  Summarize(runs, code, forwarded > 0);
  return code;
}
