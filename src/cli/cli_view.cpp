/*
 * Command-line view of the update engine. InstallCliView resets one file-wide state and registers
 * a table of callbacks that the engine calls when it shows texts, moves bars and changes steps.
 * Each callback can write two outputs: JSON Lines events on stdout when json is set, and human
 * lines on stdout, or on stderr with JSON, which quiet and silent thin out. Engine steps set a
 * phase that decides how progress is drawn. Each run's end becomes a DeviceResult, kept in order
 * and handed to a listener; ReportSummary tallies them. The Report functions let the caller add
 * its own events to the same streams.
 */
#include "cli/cli_view.h"

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>

#include "catalogue/catalogue.h"
#include "catalogue/version_listing.h"
#include "cli/options.h"
#include "platform/terminal.h"
#include "platform/waiting.h"
#include "protocol/chip.h"
#include "protocol/decoder.h"
#include "protocol/frames.h"
#include "protocol/run.h"
#include "records/board_record.h"
#include "records/device_span.h"
#include "records/image_checksum.h"
#include "serial/channel.h"
#include "serial/port_names.h"
#include "view/view.h"

namespace {

using nlohmann::json;

// The phase selects what a bar move or status text draws; Idle means no search or write is under
// way.
enum class Phase { Idle, Search, Program, Eeprom };

// The view's state: its options, where the update is, and the device being updated.
struct ViewState {
  CliViewOptions options;
  FILE* human = stdout;
  bool terminal = false;    // the human stream is a terminal: the progress line rewrites itself
  int64_t startUs = 0;
  Phase phase = Phase::Idle;
  int64_t phaseStartUs = 0;
  int lastPercent = -1;     // JSON progress events: one per whole per cent
  int lastTenth = -1;       // plain progress lines: one per ten per cent
  int64_t lastDrawUs = 0;   // the terminal line is redrawn at most every 100 ms
  bool lineOpen = false;    // a terminal progress line waits for its end
  std::string portName;    // the port as the user named it
  // Device addresses written, counted only in the Program phase; ProgressBytes scales it by
  // AddressUnit.
  int barPosition = 0;
  // The bar's last maximum, used as the EEPROM phase's total in bytes.
  int barMaximum = 0;
  int32_t framesAtPhase = 0;  // EEPROM progress: one frame a byte
  std::map<std::string, std::string> shown;  // the last text of each place
  std::string message;      // the last result or message text: the system's result text
  // One entry per Result call, in order; ReportSummary and DeviceResults read it.
  std::vector<DeviceResult> results;
  ResultListener listener = nullptr;
};
// InstallCliView replaces this whole state, so a listener set before it is lost.
ViewState state;

int64_t Now() { return MonotonicUs(); }
double Seconds(int64_t us) { return static_cast<double>(us) / 1e6; }

// One JSON Lines event: the schema version, the event's kind and its time first.
void Emit(const json& fields) {
  // Without JSON nothing is written here, which leaves stdout to the human lines.
  if (!state.options.json) return;
  // An ordered object keeps insertion order, so v, event and t come first, then port when added.
  nlohmann::ordered_json event;
  event["v"] = 1;
  event["event"] = fields.value("event", "");
  event["t"] = Seconds(Now() - state.startUs);
  if (!state.portName.empty() && !fields.contains("port")) event["port"] = state.portName;
  for (const auto& [key, value] : fields.items())
    if (key != "event") event[key] = value;
  // The compact dump keeps each event on one line; invalid UTF-8 is replaced instead of throwing.
  std::fprintf(stdout, "%s\n", event.dump(-1, ' ', false, json::error_handler_t::replace).c_str());
  std::fflush(stdout);
}

void EndLine() {
  if (!state.lineOpen) return;
  std::fputc('\n', state.human);
  std::fflush(state.human);
  state.lineOpen = false;
}

void Human(const std::string& text, bool evenWhenQuiet = false) {
  // Silent hides everything. Quiet hides only lines not marked evenWhenQuiet, such as results,
  // errors and summaries.
  if (state.options.silent || (state.options.quiet && !evenWhenQuiet)) return;
  EndLine();
  std::fprintf(state.human, "%s\n", text.c_str());
  std::fflush(state.human);
}

// Minutes are not wrapped into hours: 3725 s gives "62:05".
std::string Clock(int64_t us) {
  const long s = static_cast<long>(us / 1000000);
  char text[48];
  std::snprintf(text, sizeof text, "%02ld:%02ld", s / 60, s % 60);
  return text;
}

const char* PhaseName(Phase phase) {
  switch (phase) {
    case Phase::Search: return "search";
    case Phase::Program: return "program";
    case Phase::Eeprom: return "eeprom";
    default: return "idle";
  }
}

// Progress of the writing phases in bytes: the bar counts device addresses while the image
// goes out, bytes while the EEPROM does.
void ProgressBytes(int64_t* done, int64_t* total) {
  // In Program, done is barPosition times AddressUnit, capped at ProgramLength. In EEPROM, done is
  // the frames sent since the phase began (one frame per byte), capped at barMaximum.
  if (state.phase == Phase::Program) {
    *total = ProgramLength;
    *done = std::min<int64_t>(int64_t{state.barPosition} * AddressUnit, ProgramLength);
  } else {
    *total = state.barMaximum;
    *done = std::min<int64_t>(FramesSent - state.framesAtPhase, state.barMaximum);
  }
}

void ShowWritingProgress() {
  int64_t done = 0, total = 0;
  ProgressBytes(&done, &total);
  // A zero total, such as a bar with no maximum yet, draws nothing and avoids dividing by zero.
  if (total <= 0) return;
  // Integer division truncates: 1536 of 4096 bytes gives 37.
  const int percent = static_cast<int>(done * 100 / total);
  if (percent != state.lastPercent) {
    state.lastPercent = percent;
    Emit({{"event", "progress"}, {"phase", PhaseName(state.phase)}, {"done", done}, {"total", total}});
  }
  if (state.options.quiet || state.options.silent) return;
  const int64_t now = Now();
  const int64_t elapsed = now - state.phaseStartUs;
  const char* name = state.phase == Phase::Program ? "Program" : "EEPROM ";
  if (state.terminal) {
    // Redraws are throttled to 100 ms, but the complete bar is always drawn.
    if (now - state.lastDrawUs < 100000 && done < total) return;
    state.lastDrawUs = now;
    const int width = 24;
    const int filled = static_cast<int>(done * width / total);
    const std::string bar = std::string(filled, '#') + std::string(width - filled, '.');
    // Linear estimate: 30 s spent on 1000 of 4000 bytes leaves 30 × 3000 / 1000 = 90 s.
    const int64_t left = done > 0 ? elapsed * (total - done) / done : 0;
    // The carriage return makes each draw overwrite the line; the trailing spaces cover the end of
    // a longer earlier draw.
    std::fprintf(state.human, "\r%s [%s] %3d%%  %lld/%lld bytes  %s  left %s  ", name, bar.c_str(),
                 percent, static_cast<long long>(done), static_cast<long long>(total),
                 Clock(elapsed).c_str(), Clock(left).c_str());
    std::fflush(state.human);
    state.lineOpen = true;
  } else if (percent / 10 != state.lastTenth) {
    state.lastTenth = percent / 10;
    std::fprintf(state.human, "%s %3d%%  %lld/%lld bytes  %s\n", name, state.lastTenth * 10,
                 static_cast<long long>(done), static_cast<long long>(total),
                 Clock(elapsed).c_str());
    std::fflush(state.human);
  }
}

void ShowSearchProgress() {
  if (state.options.quiet || state.options.silent || !state.terminal) return;
  const int64_t now = Now();
  // The search line is redrawn at most every 250 ms.
  if (now - state.lastDrawUs < 250000) return;
  state.lastDrawUs = now;
  std::fprintf(state.human, "\rSearch   waiting for the device to answer (reset it now)  %s  ",
               Clock(now - state.phaseStartUs).c_str());
  std::fflush(state.human);
  state.lineOpen = true;
}

// Resets the per-phase counters so a new phase emits its first progress event and draws
// unthrottled. framesAtPhase records the frame count that EEPROM progress is measured from.
void EnterPhase(Phase phase) {
  EndLine();
  state.phase = phase;
  state.phaseStartUs = Now();
  state.lastPercent = -1;
  state.lastTenth = -1;
  state.lastDrawUs = 0;
  state.framesAtPhase = FramesSent;
}

// A text the engine shows: one status event per change of a place's text; the human text
// leaves out what the progress line already says.
void Shown(const char* place, const char* text, bool result, const uint32_t* colour) {
  // A null text counts as empty.
  const std::string t = text != nullptr ? text : "";
  // The message is stored even when unchanged, so Result always reads the latest text.
  if (std::string(place) == "message") state.message = t;
  auto& last = state.shown[place];
  const bool changed = last != t;
  last = t;
  // An unchanged text is reported again only as a result, so a repeated identical result still
  // appears.
  if (!changed && !result) return;
  json event = {{"event", "status"}, {"place", place}, {"text", t}};
  if (result) event["result"] = true;
  if (colour != nullptr) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08x", *colour);  // the program's 0x00BBGGRR encoding
    event["colour"] = hex;
  }
  // Status events need the statusEvents option; the human line does not depend on it.
  if (state.options.statusEvents) Emit(event);
  const bool counting = state.phase != Phase::Idle;
  // A text of only spaces counts as empty.
  const std::string trimmed = t.find_first_not_of(' ') == std::string::npos ? "" : t;
  // During a phase, progress messages are left out of the human output because the progress line
  // already shows the progress.
  if (trimmed.empty() || (counting && !result && std::string(place) == "message")) return;
  if (std::string(place) == "port") return;  // the start line names the port
  Human(t);
}

void OnShowResult(const char* text, uint32_t colour) { Shown("message", text, true, &colour); }
void OnShowProgress(const char* text, uint32_t colour) { Shown("message", text, false, &colour); }

const char* PlaceOf(StatusPanelEntry entry) {
  switch (entry) {
    case PortPanel: return "port";
    case MessagePanel: return "message";
    case DevicePanel: return "device";
    case ExtraPanel: return "extra";
  }
  return "message";
}

// The port panel names the selected port: shown as the tool's own port name, with its
// device path the first time.
void ShowPort(const char* text) {
  char device[512] = "";
  PortDevicePath(CurrentPort, device, sizeof device);
  // The name the user gave the port takes precedence over the panel's text.
  const std::string name = state.portName.empty() ? std::string(text) : state.portName;
  // Checked before Shown stores the name, so a port event is emitted only when the name changes.
  if (state.shown["port"] != name) Emit({{"event", "port"}, {"port", name}, {"device", device}});
  Shown("port", name.c_str(), false, nullptr);
}

void OnSetStatusText(StatusBarHandle bar, StatusPanelEntry entry, const char* text) {
  if (bar == StatusBarHandle::None) return;
  if (entry == PortPanel) {
    ShowPort(text);
    return;
  }
  Shown(PlaceOf(entry), text, false, nullptr);
  // A search has no bar, so each status text redraws the waiting line instead.
  if (state.phase == Phase::Search) ShowSearchProgress();
}

void OnSetUpdaterStatusText(StatusPanelEntry, const char* text) {
  Shown("updater", text, false, nullptr);
}

// Always shown, even when quiet, and always answered with 0.
int OnErrorBox(const char* text, const char* caption, int) {
  Emit({{"event", "status"}, {"place", "box"}, {"text", text}, {"caption", caption}});
  Human(std::string(caption) + ": " + text, true);
  return 0;
}

void OnSetBarPosition(BarHandle, int position) {
  // A bar set back to 0 after it moved ends the phase; the next step says what follows.
  if (position == 0 && state.lastPercent > 0) return;
  state.barPosition = position;
  // Outside the writing phases the position is only stored.
  if (state.phase == Phase::Program || state.phase == Phase::Eeprom) ShowWritingProgress();
}

void OnSetBarMaximum(BarHandle, int maximum) { state.barMaximum = maximum; }

void DeviceFound() {
  BeginDeviceSpan(true);
  const DeviceInfoRecord& d = DeviceInfo;
  const char* label = ChipLabel(d.chipCode);
  json event = {{"event", "device"},     {"chip", ChipCodeText(d.chipCode)},
                {"bootloader", d.bootVersion}, {"vRecord", VRecordSeen},
                {"board", d.boardId},    {"boardName", BoardName(d.boardId)},
                {"preparation", d.preparation}};
  // An unlabelled chip gives a null label in JSON and "unknown" in the human line.
  event["label"] = label != nullptr ? json(ChipName(d.chipCode)) : json(nullptr);
  Emit(event);
  char line[160];
  std::snprintf(line, sizeof line, "Device: chip %s (%s), bootloader %d, board %s, preparation 0x%02x",
                ChipCodeText(d.chipCode).c_str(), label != nullptr ? ChipName(d.chipCode).c_str() : "unknown",
                d.bootVersion, BoardName(d.boardId), d.preparation);
  // Without an identification record the human line is replaced by a shorter one; the JSON event
  // still carries every field.
  if (!VRecordSeen)
    std::snprintf(line, sizeof line, "Device: chip %s (old bootloader, no identification record)",
                  ChipCodeText(d.chipCode).c_str());
  Human(line);
}

int CodeOf(RunEnd end) { return OutcomeOfRun(end); }

// Snapshots the device span, records the result, closes the phase, tells the listener, then emits
// the event and the human line.
void Result(int code) {
  DeviceResult r;
  r.code = code;
  r.text = state.message;
  const DeviceSpan span = DeviceSpanSoFar();
  r.startUnixMs = span.startUnixMs;
  r.elapsedSeconds = span.seconds;
  r.deviceAnswered = span.deviceAnswered;
  r.frames = span.frames;
  r.resends = span.resends;
  r.bytesOut = span.bytesOut;
  r.bytesIn = span.bytesIn;
  state.results.push_back(r);
  EnterPhase(Phase::Idle);
  // The record first: a line it loses is said before the result, the run's last line.
  if (state.listener != nullptr) state.listener(r);
  const char* meaning = Meaning(code);
  // An identify run writes nothing, so its success gets this meaning instead.
  if (state.options.identify && code == ExitProgrammed)
    meaning = "would program: every check before writing passed; nothing was written";
  // "device" is the 1-based count of results so far.
  Emit({{"event", "result"}, {"ok", code == ExitProgrammed}, {"code", code}, {"text", r.text},
        {"meaning", meaning}, {"action", state.options.identify ? "identify" : "program"},
        {"started", IsoUtc(r.startUnixMs)}, {"elapsed", r.elapsedSeconds},
        {"frames", r.frames}, {"resends", r.resends}, {"bytesOut", r.bytesOut},
        {"bytesIn", r.bytesIn}, {"device", static_cast<int>(state.results.size())}});
  char line[320];
  std::snprintf(line, sizeof line, "Result: %s (exit %d: %s; %.1f s, %d frames, %d re-sends, %lld bytes out, %lld in)",
                r.text.c_str(), code, meaning, r.elapsedSeconds, r.frames, r.resends,
                static_cast<long long>(r.bytesOut), static_cast<long long>(r.bytesIn));
  Human(line, true);
}

// The image the run chose: its slot, sizes and checksum.
void ImageChosen() {
  const std::string checksum = ChosenImageChecksum();
  Emit({{"event", "image"}, {"slot", LastRunSlot}, {"image", CurrentImage.imageLength},
        {"eeprom", CurrentImage.eepromLength > 1 ? CurrentImage.eepromLength : 0},
        {"final", CurrentImage.finalLength},
        {"imageCrc32", checksum.empty() ? json(nullptr) : json(checksum)}});
}

// What each check before writing found: passed up to the one the run refused at (its text
// is the reason), those after it not reached.
void ReportChecks(const std::string& refusal) {
  const DeviceInfoRecord& d = DeviceInfo;
  char bootloader[64], chip[160], hardware[160];
  std::snprintf(bootloader, sizeof bootloader, "bootloader version %d", d.bootVersion);
  const char* label = ChipLabel(d.chipCode);
  std::snprintf(chip, sizeof chip, "chip %s (%s): image slot %d, %d bytes, CRC-32 %s",
                ChipCodeText(d.chipCode).c_str(), label != nullptr ? ChipName(d.chipCode).c_str() : "unknown",
                LastRunSlot, CurrentImage.imageLength, ChosenImageChecksum().c_str());
  std::snprintf(hardware, sizeof hardware, "board %d (%s), preparation 0x%02x", d.boardId,
                BoardName(d.boardId), d.preparation);
  const struct {
    RunCheck check;
    const char* name;
    std::string found;
  } checks[] = {{RunCheck::Bootloader, "bootloader", bootloader},
                {RunCheck::ChipAndImage, "chip and image", chip},
                {RunCheck::Hardware, "hardware", hardware}};
  // Trims leading and trailing spaces: "  bad chip " gives "bad chip"; an all-space text gives "".
  const size_t first = refusal.find_first_not_of(' ');
  const std::string reason =
      first == std::string::npos
          ? ""
          : refusal.substr(first, refusal.find_last_not_of(' ') - first + 1);
  for (const auto& c : checks) {
    // The checks are listed in RunCheck order; those after the refusing one are not reached and
    // get a null passed.
    if (LastRunCheck != RunCheck::Passed && c.check > LastRunCheck) {
      Emit({{"event", "check"}, {"check", c.name}, {"passed", nullptr}, {"text", ""}});
      Human("Check " + std::string(c.name) + ": not reached");
      continue;
    }
    // Passed means every check passed; otherwise those before the refusing check passed and the
    // refusing one did not.
    const bool passed = LastRunCheck == RunCheck::Passed || c.check < LastRunCheck;
    Emit({{"event", "check"}, {"check", c.name}, {"passed", passed}, {"text", c.found}});
    Human("Check " + std::string(c.name) + ": " + (passed ? "passed" : "refused, " + reason) +
          " (" + c.found + ")");
  }
}

// The writing phase went to its end: its progress shows it complete (the last block and
// the final block move no bar). The bar's maximum may already be the EEPROM's: the image's
// end is its length.
void CompletePhase() {
  // Rounds up to whole address units: length 10 with unit 4 gives 3, and ProgressBytes then caps
  // 12 at 10.
  if (state.phase == Phase::Program)
    state.barPosition = (ProgramLength + AddressUnit - 1) / AddressUnit;
  if (state.phase == Phase::Program || state.phase == Phase::Eeprom) {
    // Clearing the draw time keeps the throttle from hiding the final line.
    state.lastDrawUs = 0;
    ShowWritingProgress();
  }
}

void OnShowStep(EngineStep step) {
  switch (step) {
    case EngineStep::Searching:
      // Each search starts a new device span that has not yet answered.
      EnterPhase(Phase::Search);
      BeginDeviceSpan(false);
      Emit({{"event", "search"}, {"port", state.shown["port"]}});
      Human("Searching on " + state.shown["port"] + ": reset or power the device now");
      break;
    case EngineStep::DeviceFound:
      EnterPhase(Phase::Idle);
      DeviceFound();
      break;
    case EngineStep::Writing:
      ImageChosen();
      EnterPhase(Phase::Program);
      break;
    case EngineStep::WritingEeprom:
      // Completes the program progress before the EEPROM phase begins.
      CompletePhase();
      EnterPhase(Phase::Eeprom);
      break;
    case EngineStep::RunEnded:
      // Only a programmed run completes the bar; any other end leaves it where writing stopped.
      if (LastRunEnd == RunEnd::Programmed) CompletePhase();
      if (LastRunEnd == RunEnd::Checked) {
        ImageChosen();
        // A checked run reports ReadyToProgramText as its message, so the result and the check
        // report carry it.
        state.message = ReadyToProgramText;
      }
      if (state.options.identify &&
          (LastRunEnd == RunEnd::Checked || LastRunEnd == RunEnd::Refused))
        ReportChecks(state.message);
      // A device already written since the start gives no result and no entry in the results.
      if (LastRunEnd == RunEnd::AlreadyWritten) {
        Human("Already written since the start: not written again");
        EnterPhase(Phase::Idle);
      } else {
        Result(CodeOf(LastRunEnd));
      }
      break;
  }
}

// These engine calls have nothing to show on the command line.
void OnSetBusy() {}
void OnSetIdle() {}
void OnSetPlainMark(uint8_t) {}
void OnShowDeviceInfo() {}
void OnSetBarSmooth(BarHandle, bool) {}
void OnSetBarState(BarHandle, BarState) {}
void OnHideUpdaterResult() {}

// Initialised by position, so the order must follow the EngineView fields.
const EngineView cliView = {
    OnShowResult,     OnShowProgress,    OnSetPlainMark,    OnSetBusy,
    OnSetIdle,        OnSetStatusText,   OnShowDeviceInfo,
    OnErrorBox,       OnSetBarPosition,  OnSetBarMaximum,   OnSetBarSmooth,
    OnSetBarState,    OnSetUpdaterStatusText, OnHideUpdaterResult, OnShowStep,
};

}  // namespace

// An unknown code gives an empty meaning.
const char* Meaning(int code) {
  switch (code) {
    case ExitProgrammed: return "programmed";
    case ExitUsage: return "bad usage";
    case ExitPortUnusable: return "port not usable";
    case ExitNoDevice: return "no device answered";
    case ExitRefused: return "refused, the device is untouched";
    case ExitFailed: return "failed while writing, the device holds a partial image";
    case ExitRecordLost: return "a line of the record was not written";
    case ExitInterrupted: return "interrupted";
    default: return "";
  }
}

void ListenToResults(ResultListener listener) { state.listener = listener; }

void InstallCliView(const CliViewOptions& options) {
  state = ViewState{};
  state.options = options;
  // When JSON takes stdout, human lines move to stderr.
  state.human = options.json ? stderr : stdout;
  state.terminal = IsTerminal(state.human);
  state.startUs = Now();
  // Opens a span so that an outcome reported before any search has one to measure.
  BeginDeviceSpan(false);
  InstallEngineView(&cliView);
}

void ReportStart(const std::string& tool, const std::string& port, const std::string& device) {
  const char* window = "";
  switch (RunningWindow) {
    case MainWindow::Loader: window = "Loader"; break;
    case MainWindow::Upgrade: window = "Upgrade"; break;
    case MainWindow::Updater: window = "Updater"; break;
    case MainWindow::None: break;
  }
  state.portName = port;
  Emit({{"event", "start"}, {"tool", tool}, {"window", window}, {"port", port}, {"device", device}});
  // The device is named only when it differs from the port.
  Human(tool + " as the " + window + " window, port " + port +
        (device.empty() || device == port ? "" : " (" + device + ")"));
}

void ReportNote(const std::string& text) {
  Emit({{"event", "note"}, {"text", text}});
  Human(text);
}

void ReportWait(const std::string& reason, const std::string& device, double seconds) {
  Emit({{"event", "wait"}, {"reason", reason}, {"device", device},
        {"seconds", seconds >= 0 ? json(seconds) : json(nullptr)}});
  std::string why = "to appear";
  if (reason == "held") why = "to be free (another program holds it)";
  if (reason == "denied")
    why = "to be usable (no permission yet; is the user in the dialout group?)";
  char bound[48] = "";
  if (seconds >= 0) std::snprintf(bound, sizeof bound, ", at most %g s", seconds);
  const bool named = device.empty() || device == state.portName;
  Human("Waiting for " + state.portName + (named ? "" : " (" + device + ")") + " " + why + bound);
}

void ReportListed(const std::string& kind, const std::string& text, nlohmann::json fields) {
  // Null fields give only the human line.
  if (!fields.is_null()) {
    fields["event"] = kind;
    Emit(std::move(fields));
  }
  Human(text, true);
}

void ReportFailure(const std::string& text, nlohmann::json fields) {
  fields["event"] = "error";
  fields["text"] = text;
  Emit(fields);
  Human(text, true);
}

void ReportOutcome(int code, const std::string& text) {
  // Found with no search or device under way: a span of its own.
  if (state.phase == Phase::Idle) BeginDeviceSpan(false);
  // An empty text keeps the last message as the result text.
  if (!text.empty()) state.message = text;
  Result(code);
}

const std::vector<DeviceResult>& DeviceResults() { return state.results; }

void ResultTally::add(int code) {
  ++devices;
  ++byCode[code];
  if (code == ExitProgrammed) ++programmed;
}

void ResultTally::add(const ResultTally& other) {
  devices += other.devices;
  programmed += other.programmed;
  for (const auto& [c, n] : other.byCode) byCode[c] += n;
}

json ResultTally::fields() const {
  json counts = json::object();
  for (const auto& [c, n] : byCode) counts[std::to_string(c)] = n;
  // Keys become strings because JSON object keys are strings; failed counts every code other than
  // ExitProgrammed.
  return {{"devices", devices}, {"programmed", programmed}, {"failed", devices - programmed},
          {"byCode", counts}};
}

void ReportSummary(int code, bool interrupted) {
  ResultTally tally;
  for (const DeviceResult& r : state.results) tally.add(r.code);
  json event = tally.fields();
  event.update({{"event", "summary"}, {"interrupted", interrupted}, {"code", code}});
  Emit(event);
  std::string line = "Summary: " + std::to_string(tally.devices) + " device(s), " +
                     std::to_string(tally.programmed) + " programmed, " +
                     std::to_string(tally.devices - tally.programmed) + " failed";
  for (const auto& [c, n] : tally.byCode)
    if (c != ExitProgrammed) line += "; " + std::to_string(n) + " " + Meaning(c);
  Human(line + (interrupted ? " (stopped)" : ""), true);
}

void EndProgressLine() { EndLine(); }

void ReportEvent(nlohmann::json fields, const std::string& human) {
  Emit(fields);
  if (!human.empty()) Human(human, true);
}

// The caller's line goes out unchanged, and only in JSON mode.
void PassOnEvent(const std::string& line) {
  if (!state.options.json) return;
  std::fprintf(stdout, "%s\n", line.c_str());
  std::fflush(stdout);
}

FILE* HumanStream() { return state.human; }

