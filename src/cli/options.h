// The headless tool's command line: what it is asked to do, and its exit codes.
#pragma once

#include <string>
#include <vector>

#include "records/board_record.h"
#include "records/outcome.h"

// Exit codes, by outcome.
enum CliExit : int {
  ExitProgrammed = OutcomeProgrammed,
  ExitUsage = 2,
  ExitPortUnusable = OutcomePortUnusable,  // absent, held by another program, settings refused
  ExitNoDevice = OutcomeNoDevice,
  ExitRefused = OutcomeRefused,  // refused before anything was written: the device is untouched
  ExitFailed = OutcomeFailed,    // failed while writing: the device may hold part of the image
  ExitRecordLost = 7,  // every device ended well, but a line of the record was not written
  ExitInterrupted = OutcomeInterrupted,
};

// --wait without SECONDS: no bound.
constexpr double WaitWithoutBound = -1;

struct CliOptions {
  // Each as given: "COM<n>", a device path, a USB identity ("usb:..."); several program
  // several ports at once. Empty: the port the main window remembers.
  std::vector<std::string> ports;
  bool listPorts = false;
  bool listImages = false;
  bool json = false;
  bool repeat = false;
  int count = 0;  // with repeat: the devices to update; 0: until stopped
  bool wait = false;
  double waitSeconds = WaitWithoutBound;
  std::string trace;
  std::string record;
  std::vector<RecordTag> tags;
  bool identify = false;
  bool quiet = false;
  // One port of a command that programs several: JSON Lines for the parent on standard
  // output, no human text, stop requests on standard input. Its status events only when the
  // parent passes events on (--json): the parent's own display has no use for them.
  bool worker = false;
  bool statusEvents = true;
};

// The tool's file name, as it was started (argv[0] without its folder, on Windows too).
std::string ToolName(const char* argv0);

// Parses the arguments into *out. -1: go on. Otherwise the exit code: 0 after --help or
// --version (printed), ExitUsage after a message on standard error.
int ParseCliOptions(int argc, char** argv, CliOptions* out);

// The arguments that make a worker do for one port what the options ask for (without
// --port and --trace, which are the worker's own).
std::vector<std::string> WorkerArguments(const CliOptions& options);
