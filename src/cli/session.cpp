#include "cli/session.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "catalogue/catalogue.h"
#include "catalogue/identity.h"
#include "catalogue/version_listing.h"
#include "cli/cli_view.h"
#include "cli/options.h"
#include "cli/port_choice.h"
#include "cli/several_ports.h"
#include "engine/engine.h"
#include "platform/exclusive_use.h"
#include "platform/serial_device.h"
#include "platform/stop_requests.h"
#include "platform/waiting.h"
#include "protocol/chip.h"
#include "protocol/decoder.h"
#include "protocol/reply_wait.h"
#include "protocol/run.h"
#include "protocol/search.h"
#include "records/board_record.h"
#include "records/image_checksum.h"
#include "records/trace.h"
#include "serial/channel.h"
#include "serial/port_discovery.h"
#include "serial/port_identity.h"
#include "serial/remembered_port.h"
#include "settings/settings.h"

namespace {

// The handles the engine is given: the tool draws one bar of its own, whatever the engine
// names.
constexpr BarHandle MainBar = BarHandle{1};
constexpr BarHandle ImageBar = BarHandle{2};
constexpr StatusBarHandle MainStatusBar = StatusBarHandle{1};

// How often a port that is waited for is looked at again.
constexpr int PortPollMs = 250;
// Between boards, a port that cannot be used for a reason waiting will not cure (its
// settings refused) is tried again this often.
constexpr int RetryUnusableMs = 1000;

// The session: its options, its port and where that was found last, and how it went.
struct SessionState {
  CliOptions options;
  PortRequest port;
  PortPlace place;
  bool stopDelivered = false;
  bool recordLost = false;
};
SessionState session;

// The tool's message pump: a stop request becomes the user's stop, once.
void PumpStop() {
  if (StopRequests() == 0 || session.stopDelivered) return;
  session.stopDelivered = true;
  AbortRequested = true;
}

bool Stopped() { return StopRequests() != 0; }

// A second stop ends the tool at once: the port is left open to others first.
void GiveLineBack() { ClearExclusiveUse(CurrentPortHandle()); }

MainWindow WindowOfRelease() { return ChooseMainWindow(ProductIdentity()); }

// The port the release's main window starts on: its remembered port.
int16_t RememberedPort(MainWindow window) {
  switch (window) {
    case MainWindow::Loader: LoadRememberedPortLoader(); break;
    case MainWindow::Upgrade: LoadRememberedPort(UpgradeSettings); break;
    default: LoadRememberedPort(UpdaterSettings); break;
  }
  return CurrentPort;
}

void RecordResult(const DeviceResult& r) {
  if (!Recording()) return;
  DeviceOutcome o;
  o.startUnixMs = r.startUnixMs;
  o.durationSeconds = r.elapsedSeconds;
  o.port = session.port.text;
  o.device = session.place.device;
  o.usbSerial = session.place.usbSerial;
  o.identifyOnly = session.options.identify;
  o.deviceAnswered = r.deviceAnswered;
  o.frames = r.frames;
  o.resends = r.resends;
  o.resultText = r.text;
  o.code = r.code;
  std::string error;
  if (!RecordDevice(o, &error)) {
    session.recordLost = true;
    ReportFailure("record: " + error + " (the run goes on)");
  }
}

nlohmann::json TextOrNull(const std::string& text) {
  return text.empty() ? nlohmann::json(nullptr) : nlohmann::json(text);
}

void ListPorts() {
  const std::vector<PortCandidate> ports = PortsPresent();
  if (ports.empty()) {
    ReportNote("No serial port found.");
    return;
  }
  const char* heads[] = {"PORT", "DEVICE", "USB IDENTITY", "MAKER", "PRODUCT", "STABLE PATH"};
  std::vector<std::vector<std::string>> rows;
  for (const PortCandidate& p : ports)
    rows.push_back({p.portName, p.devicePath, IdentityOf(p), p.manufacturer,
                    p.product.empty() ? p.description : p.product, p.stablePath});
  std::vector<size_t> widths;
  for (const char* head : heads) widths.push_back(std::string(head).size());
  for (const auto& row : rows)
    for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  const auto line = [&](const std::vector<std::string>& cells) {
    std::string text;
    for (size_t c = 0; c < cells.size(); ++c)
      text += c + 1 < cells.size() ? cells[c] + std::string(widths[c] - cells[c].size() + 2, ' ')
                                   : cells[c];
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  ReportListed("", line({heads, heads + 6}), nullptr);  // the table's head: no event
  for (size_t i = 0; i < ports.size(); ++i) {
    const PortCandidate& p = ports[i];
    ReportListed("listed-port", line(rows[i]),
                 {{"port", p.portName}, {"device", p.devicePath}, {"description", p.description},
                  {"vendorId", TextOrNull(IdText(p.vendorId))},
                  {"productId", TextOrNull(IdText(p.productId))},
                  {"serialNumber", TextOrNull(p.serialNumber)},
                  {"manufacturer", TextOrNull(p.manufacturer)},
                  {"product", TextOrNull(p.product)}, {"identity", TextOrNull(IdentityOf(p))},
                  {"stablePath", TextOrNull(p.stablePath)}});
  }
}

void ListImages() {
  for (const std::string& line : VersionListing())
    ReportListed("listing", line, {{"line", line}});
  for (int row = 0; row < CatalogueRows; ++row) {
    for (int slot = 0; slot < ChipSlots; ++slot) {
      const ImageSlot& s = ImageCatalogue[row][slot];
      if (s.imageLength <= 1) continue;
      std::string chips;
      nlohmann::json codes = nlohmann::json::array();
      for (int code = 0; code < 256; ++code) {
        const char* label = ChipLabel(static_cast<uint8_t>(code));
        if (label == nullptr || SlotOfChip(static_cast<uint8_t>(code)) != slot) continue;
        chips += (chips.empty() ? "" : ", ") + ChipCodeText(static_cast<uint8_t>(code)) + " " + ChipName(static_cast<uint8_t>(code));
        codes.push_back(ChipCodeText(static_cast<uint8_t>(code)));
      }
      const int eeprom = s.eepromLength > 1 ? s.eepromLength : 0;
      char line[256];
      std::snprintf(line, sizeof line,
                    "slot %d  board %s  chip %s  image %d bytes  EEPROM %d bytes  final block %d "
                    "bytes  %s",
                    slot, row == 0 ? "any" : BoardName(row), chips.c_str(), s.imageLength, eeprom,
                    s.finalLength, s.plain != 0 ? "plain" : "masked");
      ReportListed("listed-image", line,
                   {{"slot", slot}, {"board", row}, {"chips", codes}, {"image", s.imageLength},
                    {"eeprom", eeprom}, {"final", s.finalLength}, {"plain", s.plain != 0}});
    }
  }
}

// Why the port could not be used, in words.
std::string PortProblem(const std::string& name) {
  switch (PortOpenResult) {
    case SerialBusy: return name + ": held by another program";
    case SerialDenied: return name + ": no permission (is the user in the dialout group?)";
    case SerialConfigFailed: return name + ": the device refused the line settings";
    case SerialNoDevice: return name + ": no such device";
    default: return name + ": cannot be opened";
  }
}

// Failures of an opening that waiting may cure: a port not there (yet), one another program
// holds, one udev has not given the user yet.
bool CuredByWaiting(int openResult) {
  return openResult == SerialNoDevice || openResult == SerialGone || openResult == SerialBusy ||
         openResult == SerialDenied;
}

// What a trial opening says of a port that is there: empty when it can be used (or fails in
// a way only the search reports), else why to wait.
std::string TrialOpening(const std::string& device) {
  SerialHandle h = NoSerialHandle;
  const int r = SerialOpen(device.c_str(), &h);
  if (r == SerialOk) SerialClose(h);
  switch (r) {
    case SerialBusy: return "held";
    case SerialDenied: return "denied";
    case SerialNoDevice:
    case SerialGone: return "absent";
    default: return "";
  }
}

// A USB identity that matched no port or several: the error, with the ports to choose from.
int ReportCandidates() {
  const PortPlace& place = session.place;
  nlohmann::json candidates = nlohmann::json::array();
  std::string lines;
  for (const PortCandidate& p : place.candidates) {
    candidates.push_back({{"port", p.portName}, {"device", p.devicePath},
                          {"identity", TextOrNull(IdentityOf(p))}});
    lines += "\n  " + CandidateLine(p);
  }
  const bool several = place.found == PortFound::Ambiguous;
  const std::string text =
      session.port.text +
      (several ? " matches " + std::to_string(place.candidates.size()) +
                     " ports; name one by its serial number or stable path:"
               : " matches no port" +
                     std::string(place.candidates.empty() ? " (no serial port is present)"
                                                          : "; the ports present:")) +
      lines;
  ReportFailure(text, {{"candidates", candidates}});
  ReportOutcome(ExitPortUnusable, "Invalid Port Com");
  return ExitPortUnusable;
}

int64_t DeadlineOfWait() {
  const CliOptions& o = session.options;
  if (!o.wait || o.waitSeconds == WaitWithoutBound) return -1;
  return MonotonicUs() + static_cast<int64_t>(o.waitSeconds * 1e6);
}

// Gets the port ready for a search: found, and the engine set to use it. With waiting, an
// absent port (after a refused opening also one that is held or not yet ours) is waited for,
// until deadlineUs (negative: no bound). 0 to search; else the outcome's exit code, reported
// (ExitInterrupted unreported: a stop while waiting ends the session as the caller says).
int PortReady(bool wait, int64_t deadlineUs, bool afterRefusal) {
  std::string announced;
  for (;;) {
    session.place = LocatePort(session.port);
    if (session.place.found == PortFound::Ambiguous) return ReportCandidates();
    std::string reason;
    if (session.place.found == PortFound::Absent) {
      reason = "absent";
    } else if (afterRefusal) {
      reason = TrialOpening(session.place.device);
    }
    if (!wait || reason.empty()) {
      if (session.port.usb && session.place.found == PortFound::Absent) return ReportCandidates();
      UsePortAt(session.port, session.place);
      return 0;
    }
    if (reason != announced) {
      const int64_t tenths = (deadlineUs - MonotonicUs() + 50'000) / 100'000;
      const double left = deadlineUs < 0 ? -1.0 : static_cast<double>(std::max<int64_t>(0, tenths)) / 10;
      ReportWait(reason, session.place.device, left);
      announced = reason;
    }
    if (deadlineUs >= 0 && MonotonicUs() >= deadlineUs) {
      ReportFailure(session.port.text + ": " +
                    (reason == "held"     ? "still held by another program"
                     : reason == "denied" ? "still no permission"
                                          : "not there") +
                    " when the wait ended");
      ReportOutcome(ExitPortUnusable, "Invalid Port Com");
      return ExitPortUnusable;
    }
    const int64_t leftMs = deadlineUs < 0 ? PortPollMs : (deadlineUs - MonotonicUs()) / 1000;
    PumpWait(static_cast<int>(std::clamp<int64_t>(leftMs, 5, PortPollMs)));
    if (Stopped()) return ExitInterrupted;
  }
}

// The first failure's code, or 0 when every device was programmed.
int FirstFailure() {
  for (const DeviceResult& r : DeviceResults())
    if (r.code != ExitProgrammed) return r.code;
  return ExitProgrammed;
}

int UpdateOnce() {
  const CliOptions& o = session.options;
  const int64_t deadline = DeadlineOfWait();
  bool refused = false;
  for (;;) {
    const int ready = PortReady(o.wait, deadline, refused);
    if (ready == ExitInterrupted) ReportOutcome(ExitInterrupted, " User Abort !! ");
    if (ready != 0) return ready;
    const int16_t found = UpdateDevices(MainBar, MainStatusBar, ImageBar);
    if (found == SearchPortUnusable && o.wait && CuredByWaiting(PortOpenResult) &&
        (deadline < 0 || MonotonicUs() < deadline)) {
      refused = true;
      continue;
    }
    switch (found) {
      case SearchFound: return FirstFailure();
      case SearchPortUnusable:
        ReportFailure(PortProblem(session.port.text));
        ReportOutcome(ExitPortUnusable);
        return ExitPortUnusable;
      case SearchNoDevice: ReportOutcome(ExitNoDevice); return ExitNoDevice;
      default: ReportOutcome(ExitInterrupted); return ExitInterrupted;
    }
  }
}

int UpdateRepeatedly() {
  const CliOptions& o = session.options;
  const auto done = [&] {
    return o.count > 0 && static_cast<int>(DeviceResults().size()) >= o.count;
  };
  const int64_t deadline = DeadlineOfWait();
  bool interrupted = false;
  bool refused = false;
  while (!done()) {
    // A port that left with the board is waited for without a bound: it comes back with
    // the next one.
    const bool between = !DeviceResults().empty();
    const int ready = PortReady(o.wait || between, between ? -1 : deadline, refused);
    if (ready == ExitInterrupted || (ready == 0 && Stopped())) {
      interrupted = true;
      break;
    }
    if (ready != 0) break;
    refused = false;
    const int16_t found = UpdateDevices(MainBar, MainStatusBar, ImageBar);
    if (found == SearchAborted || Stopped()) {
      interrupted = true;
      break;
    }
    if (found == SearchPortUnusable) {
      if ((o.wait || between) && CuredByWaiting(PortOpenResult) &&
          (between || deadline < 0 || MonotonicUs() < deadline)) {
        refused = true;
        continue;
      }
      if (!between) {
        ReportFailure(PortProblem(session.port.text));
        ReportOutcome(ExitPortUnusable);
        break;
      }
      ReportNote(PortProblem(session.port.text) + "; trying again");
      PumpWait(RetryUnusableMs);
      continue;
    }
    if (found == SearchNoDevice) continue;  // no one plugged in yet: search on
    if (done()) break;
    ReportNote("Waiting for the device to leave (unplug it or reset it into its firmware)");
    if (WaitUntilDeviceLeaves() == WaitAborted || Stopped()) {
      interrupted = true;
      break;
    }
    ReportNote("Ready for the next device");
  }
  int code = FirstFailure();
  if (code == ExitProgrammed && interrupted && o.count > 0 && !done()) code = ExitInterrupted;
  if (code == ExitProgrammed && session.recordLost) code = ExitRecordLost;
  ReportSummary(code, interrupted);
  return code;
}

// Reads the port the options name (or the remembered one); false (reported) when it names
// none.
bool ChoosePort(MainWindow window) {
  const std::vector<std::string>& ports = session.options.ports;
  if (ports.empty()) {
    session.port = RememberedPortRequest(RememberedPort(window));
    return true;
  }
  std::string error;
  if (ReadPortRequest(ports.front(), &session.port, &error)) return true;
  ReportFailure(error);
  return false;
}

}  // namespace

int RunCli(int argc, char** argv) {
  session = SessionState{};
  CliOptions& options = session.options;
  const int parsed = ParseCliOptions(argc, argv, &options);
  if (parsed >= 0) return parsed;

  SurviveClosedPipes();
  InstallCliView(
      {options.json, options.quiet, options.worker, options.identify, options.statusEvents});
  const MainWindow window = WindowOfRelease();
  SetUpEngine(window);
  NoteImageChecksums();
  if (options.listPorts || options.listImages) {
    if (options.listImages) ListImages();
    if (options.listPorts) ListPorts();
    return ExitProgrammed;
  }
  const std::string tool = ToolName(argc > 0 ? argv[0] : nullptr);
  if (options.ports.size() > 1 && !options.worker)
    return RunSeveralPorts(options, argc > 0 ? argv[0] : tool);

  // Everything that can be wrong with the command line is found before a port is opened.
  if (!ChoosePort(window)) return ExitUsage;
  std::string error;
  if (!options.record.empty() && !OpenRecord(options.record, options.tags, &error)) {
    ReportFailure("record: " + error);
    return ExitUsage;
  }
  ListenToResults(RecordResult);
  const PortPlace place = LocatePort(session.port);
  ReportStart(tool, session.port.text, place.device);
  if (!options.trace.empty() &&
      !StartTrace(options.trace, DisplayIdentity(), session.port.text, &error)) {
    ReportFailure(error);
    return ExitUsage;
  }
  CatchStopRequests(GiveLineBack, ExitInterrupted);
  if (options.worker) WatchStopInput();
  InstallMessagePump(PumpStop);
  StopBeforeWriting = options.identify;

  int code = options.repeat ? UpdateRepeatedly() : UpdateOnce();
  if (!options.repeat && code == ExitProgrammed && session.recordLost) code = ExitRecordLost;
  EndProgressLine();
  ClosePort(CurrentPort);
  EndTrace();
  return code;
}
