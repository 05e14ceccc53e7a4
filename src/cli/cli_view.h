// The headless tool's view of the engine, and what the tool reports of its own.
//
// Human text: a line for each step and each text worth reading, and a progress line that
// rewrites itself on a terminal (one plain line per phase and per ten per cent otherwise).
// It goes to standard output, or to standard error with JSON Lines, which then go to
// standard output, one event a line (the schema is in the README); every event of a run
// names its port.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

struct CliViewOptions {
  bool json = false;
  bool quiet = false;     // no human text but results, the summary and errors
  bool silent = false;    // no human text at all (a worker: its parent shows its events)
  bool identify = false;  // runs stop before writing: results say what a run would do
  bool statusEvents = true;  // with JSON: an event for every text the engine shows
};

// How one device ended, for its result line, the record, the summary and the exit code.
struct DeviceResult {
  int code = 0;       // exit code of this device's outcome
  std::string text;   // the system's result text ("Program OK", " CHK Error !! " ...)
  int64_t startUnixMs = 0;  // wall clock (UTC) at the device's answer, or the search's start
  double elapsedSeconds = 0;
  bool deviceAnswered = false;
  int frames = 0;
  int resends = 0;
  int64_t bytesOut = 0;
  int64_t bytesIn = 0;
};

// The text and meaning of an identification that would program.
inline constexpr char ReadyToProgramText[] = "Ready to program";

// Installs the view. The session installs its own message pump.
void InstallCliView(const CliViewOptions& options);
// Called with every device's result as it is reported (the record's writer); nullptr: none.
using ResultListener = void (*)(const DeviceResult& result);
void ListenToResults(ResultListener listener);

// The tool starts: which release, which window it behaves as, which port (named from now on
// as the user named it).
void ReportStart(const std::string& tool, const std::string& port, const std::string& device);
// One line of a listing (--list-ports, --list-images): its human text, and with JSON an
// event of the kind with the fields (none for null fields: a table's head).
void ReportListed(const std::string& kind, const std::string& text, nlohmann::json fields);
// A line of the tool's own (a "note" event; no human text with --quiet).
void ReportNote(const std::string& text);
// The tool waits for its port before a search: why ("absent", "held", "denied"), the
// device path it waits for (empty when not known yet), and the bound (negative: none).
void ReportWait(const std::string& reason, const std::string& device, double seconds);
// A failure of the tool itself (a bad port name, a trace file it cannot write); more fields
// for its JSON event.
void ReportFailure(const std::string& text, nlohmann::json fields = nlohmann::json::object());
// An outcome found outside a run (no device, port not usable, interrupted while searching):
// its result line, with the system's text shown last (or the text given).
void ReportOutcome(int code, const std::string& text = "");
// Devices counted by their exit codes: what a summary says of a port or of a command.
struct ResultTally {
  int devices = 0;
  int programmed = 0;
  std::map<int, int> byCode;
  void add(int code);
  void add(const ResultTally& other);
  // devices, programmed, failed and byCode, as a summary event gives them.
  nlohmann::json fields() const;
};

// The devices ended so far, in order (one per run the engine ended).
const std::vector<DeviceResult>& DeviceResults();
// The end of a --repeat session: counts by outcome; the exit code it ends with.
void ReportSummary(int code, bool interrupted);
// Any open progress line is ended, so that what follows starts on a line of its own.
void EndProgressLine();

// For a command that programs several ports: an event of the command's own (with a human
// line, also with --quiet), and a worker's event line passed on as it came (with --json).
void ReportEvent(nlohmann::json fields, const std::string& human);
void PassOnEvent(const std::string& line);
// Where human text goes: standard output, or standard error with JSON Lines.
FILE* HumanStream();

// What an exit code means, in words ("programmed", "refused, the device is untouched" ...).
const char* Meaning(int code);
