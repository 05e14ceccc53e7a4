#include "forms/recording.h"

#include <CLI/CLI.hpp>

#include "catalogue/catalogue.h"
#include "catalogue/identity.h"
#include "platform/waiting.h"
#include "protocol/frames.h"
#include "protocol/run.h"
#include "records/board_record.h"
#include "records/image_checksum.h"
#include "records/outcome.h"
#include "records/trace.h"
#include "serial/channel.h"
#include "serial/port_discovery.h"
#include "serial/port_names.h"

namespace {

// The update under way: since when, and the counters its line reports from (from the
// search's start, then from the device's answer).
struct Update {
  int64_t sinceUs = 0;
  int64_t sinceUnixMs = 0;
  int32_t framesSince = 0;
  int32_t resendsSince = 0;
  bool deviceAnswered = false;
  std::string message;
};
Update update;
bool tracing = false;
std::string recordFailure;

void TakeCounters() {
  update.sinceUs = MonotonicUs();
  update.sinceUnixMs = UnixNowMs();
  update.framesSince = FramesSent;
  update.resendsSince = FramesResent;
}

std::string PortName() { return CurrentPort >= 0 ? "COM" + std::to_string(CurrentPort + 1) : "-----"; }

// The USB serial number of the selected port, where the system knows it.
std::string UsbSerial(const std::string& port) {
  std::vector<PortCandidate> ports;
  if (!EnumeratePorts(&ports)) return "";
  for (const PortCandidate& p : ports)
    if (p.portName == port) return p.serialNumber;
  return "";
}

void Record(int code) {
  if (!Recording()) return;
  DeviceOutcome o;
  o.startUnixMs = update.sinceUnixMs;
  o.durationSeconds = static_cast<double>(MonotonicUs() - update.sinceUs) / 1e6;
  o.port = PortName();
  char device[512] = "";
  if (CurrentPort >= 0) PortDevicePath(CurrentPort, device, sizeof device);
  o.device = device;
  o.usbSerial = UsbSerial(o.port);
  o.deviceAnswered = update.deviceAnswered;
  o.frames = FramesSent - update.framesSince;
  o.resends = FramesResent - update.resendsSince;
  o.resultText = update.message;
  o.code = code;
  std::string error;
  if (!RecordDevice(o, &error)) recordFailure = error;
}

}  // namespace

bool StartWindowRecording(const std::vector<std::string>& arguments, std::string* error) {
  std::string recordPath;
  std::string tracePath;
  std::vector<std::string> tagTexts;
  CLI::App app("the window's record and trace");
  app.allow_extras();  // the listener's switch and whatever else the window is given
  app.set_help_flag();  // the window prints nothing: --help is no option of its own
  app.add_option("--record", recordPath, "append one line per device to FILE");
  app.add_option("--tag", tagTexts, "KEY=VALUE: a column of the record");
  app.add_option("--trace", tracePath, "every byte on the line into FILE");
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  if (!reversed.empty()) reversed.pop_back();  // the program's name
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    *error = e.what();
    return false;
  }
  std::vector<RecordTag> tags;
  for (const std::string& text : tagTexts) {
    RecordTag tag;
    if (!ParseRecordTag(text, &tag, error)) return false;
    tags.push_back(tag);
  }
  if (!tags.empty() && recordPath.empty()) {
    *error = "--tag needs --record";
    return false;
  }
  if (!recordPath.empty()) {
    NoteImageChecksums();
    if (!OpenRecord(recordPath, tags, error)) return false;
  }
  if (!tracePath.empty()) {
    if (!StartTrace(tracePath, DisplayIdentity(), PortName(), error)) return false;
    tracing = true;
  }
  return true;
}

void NoteEngineStep(EngineStep step) {
  switch (step) {
    case EngineStep::Searching:
      TakeCounters();
      update.deviceAnswered = false;
      break;
    case EngineStep::DeviceFound:
      TakeCounters();
      update.deviceAnswered = true;
      break;
    case EngineStep::RunEnded:
      // A device whose image this START wrote already is not a device of its own.
      if (LastRunEnd != RunEnd::AlreadyWritten) Record(OutcomeOfRun(LastRunEnd));
      break;
    default: break;
  }
}

void NoteMessage(const char* text) { update.message = text != nullptr ? text : ""; }

void NoteSearchEnded(int16_t searchResult) { Record(OutcomeOfSearch(searchResult)); }

const std::string& RecordFailure() { return recordFailure; }

void ResetRecordFailure() { recordFailure.clear(); }

void ResetWindowRecording() {
  ResetRecord();
  if (tracing) EndTrace();
  tracing = false;
  update = {};
  recordFailure.clear();
}
