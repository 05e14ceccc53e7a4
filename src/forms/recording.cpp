/*
 * The forms' view feeds the Note functions: a START begins a device span, each message replaces
 * the kept text, and a run's end or a search's end writes one record line through Record. That
 * line is built from the span, the port, its device path, the device's USB serial and the last
 * message. StartWindowRecording runs first; without an open record Record writes nothing. A
 * refused line leaves its reason for TakeRecordFailure, and ResetWindowRecording clears all this
 * state.
 */
#include "forms/recording.h"

#include <CLI/CLI.hpp>

#include "catalogue/catalogue.h"
#include "catalogue/identity.h"
#include "protocol/run.h"
#include "records/board_record.h"
#include "records/device_span.h"
#include "records/image_checksum.h"
#include "records/outcome.h"
#include "records/trace.h"
#include "serial/channel.h"
#include "serial/port_discovery.h"
#include "serial/port_identity.h"
#include "serial/port_names.h"

namespace {

std::string message;  // the window's last message: the line's result text
bool tracing = false;
std::string recordFailure;

// The USB serial number of the selected port's device, where the system knows it.
std::string UsbSerial(const std::string& device) {
  std::vector<PortCandidate> ports;
  // A failed enumeration gives an empty serial.
  return EnumeratePorts(&ports) ? UsbSerialOfDevice(ports, device) : "";
}

void Record(int code) {
  if (!Recording()) return;
  const DeviceSpan span = DeviceSpanSoFar();
  DeviceOutcome o;
  o.startUnixMs = span.startUnixMs;
  o.durationSeconds = span.seconds;
  o.port = ComName(CurrentPort);
  // Stays empty when no port is current (CurrentPort below 0).
  char device[512] = "";
  if (CurrentPort >= 0) PortDevicePath(CurrentPort, device, sizeof device);
  o.device = device;
  o.usbSerial = UsbSerial(o.device);
  o.deviceAnswered = span.deviceAnswered;
  o.frames = span.frames;
  o.resends = span.resends;
  o.resultText = message;
  o.code = code;
  std::string error;
  // Only a failure writes recordFailure, so a later line that succeeds keeps the earlier reason.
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
  // CLI11 parses a vector given in reverse order; the program's name, first in arguments, is last
  // here and is popped.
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
    // Tags are parsed before the --record check, so a malformed tag is reported even when --record
    // is missing.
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
    // The trace names the port current when the options are read.
    if (!StartTrace(tracePath, DisplayIdentity(), ComName(CurrentPort), error)) return false;
    tracing = true;
  }
  return true;
}

void NoteStartPressed() { BeginDeviceSpan(false); }

void NoteEngineStep(EngineStep step) {
  NoteDeviceSpanStep(step);
  // A device whose image this START wrote already is not a device of its own.
  if (step == EngineStep::RunEnded && LastRunEnd != RunEnd::AlreadyWritten)
    Record(OutcomeOfRun(LastRunEnd));
}

void NoteMessage(const char* text) { message = text != nullptr ? text : ""; }

void NoteSearchEnded(int16_t searchResult) { Record(OutcomeOfSearch(searchResult)); }

// The swap empties recordFailure, so a second call returns an empty string until another write
// fails.
std::string TakeRecordFailure() {
  std::string failure;
  failure.swap(recordFailure);
  return failure;
}

void ResetWindowRecording() {
  ResetRecord();
  if (tracing) EndTrace();
  tracing = false;
  ResetDeviceSpan();
  message.clear();
  recordFailure.clear();
}
