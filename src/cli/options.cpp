/*
 * Reads the tool's command line with CLI11 into a CliOptions, adds the checks CLI11 cannot make,
 * and rebuilds from those options the arguments a worker gets for one port. ParseCliOptions
 * declares every option and parses. It then reads --wait and splits and checks the ports and the
 * tags. A failure in any of these is thrown as a CLI11 validation error, so it ends like a parse
 * error, with a message and ExitUsage. WorkerArguments has to stay the inverse of this parsing for
 * every option a worker shares with its parent.
 */
#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "catalogue/build_data.h"
#include "catalogue/identity.h"
#include "serial/port_identity.h"

namespace {

// Printed as the footer of --help, below the options, so the port forms and the exit codes are
// read alongside them.
constexpr const char* ExitCodes =
    "Ports: COM<n> as the windows count them; a device path (/dev/ttyUSB0, a by-id link\n"
    "/dev/serial/by-id/..., a ports-folder link); or a USB adapter by what it is:\n"
    "usb:SERIAL, usb:VVVV:PPPP or usb:VVVV:PPPP:SERIAL (vendor and product id in hex, as\n"
    "--list-ports shows them). Several ports (-p A -p B, or -p A,B) are programmed at once,\n"
    "each with its own search, result and --repeat loop.\n"
    "\n"
    "Exit codes:\n"
    "  0    programmed (with --repeat: every device was; with --identify: would program)\n"
    "  2    bad usage\n"
    "  3    port not usable: absent, held by another program, or its settings refused; a\n"
    "       USB identity that matches no port or several\n"
    "  4    no device answered\n"
    "  5    refused before anything was written (unknown chip, incompatible bootloader,\n"
    "       hardware not suitable, no image, image too big): the device is untouched\n"
    "  6    failed while writing (no answer, five refusals, device gone): the device\n"
    "       holds a partial image\n"
    "  7    every device ended well, but a line of the record could not be written\n"
    "  130  interrupted (Ctrl-C or SIGTERM)\n"
    "With --repeat, the code of the first device that failed. With several ports, the\n"
    "worst port's, in this order: 2, 6, 130, 5, 3, 4, 7, 0.\n";

std::string VersionText() {
  return std::string(DisplayIdentity()) + " (built " + BuildDate + " " + BuildTime + ")";
}

// A whole number of at least 1.
std::string AtLeastOne(std::string& text) {
  // errno is cleared first because strtol sets it only on overflow, and a leftover value would
  // reject a good number.
  errno = 0;
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  // Empty text, trailing characters ("3x") and an out-of-range value are all rejected; an empty
  // return is how CLI11 learns the value passed.
  if (text.empty() || *end != '\0' || errno != 0) return "not a whole number: " + text;
  // Accepts 1 through 1,000,000,000, so the value also fits the int that --count fills.
  return n >= 1 && n <= 1'000'000'000 ? "" : "must be at least 1";
}

std::string Trimmed(const std::string& text) {
  // Only spaces and tabs are stripped: "  COM3 " gives "COM3", and a blank text gives an empty
  // one, which the caller rejects.
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The ports of every --port value, each value a comma-separated list. False with the
// reason: an empty or blank port (an unset variable in a script) is an error, never "the
// port the window remembers".
bool SplitPorts(const std::vector<std::string>& values, std::vector<std::string>* ports,
                std::string* error) {
  for (const std::string& value : values) {
    size_t start = 0;
    for (;;) {
      // When there is no further comma, comma is npos and comma - start exceeds what is left, so
      // substr takes the rest of the value.
      const size_t comma = value.find(',', start);
      const std::string port = Trimmed(value.substr(start, comma - start));
      // "A,,B", "A," and "" each end here; ports found before the error stay in *ports.
      if (port.empty()) {
        *error = "--port: an empty port name (\"" + value + "\")";
        return false;
      }
      ports->push_back(port);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  return true;
}

// The checks CLI11 cannot make: each port's form, the tags, the wait's bound.
bool CheckValues(const std::vector<std::string>& portValues,
                 const std::vector<std::string>& tagValues, CliOptions* out,
                 std::string* error) {
  // Ports go into out->ports even when a later check fails; on false the caller throws anyway.
  if (!SplitPorts(portValues, &out->ports, error)) return false;
  for (const std::string& port : out->ports) {
    UsbIdentity identity;
    // A negative result means a malformed usb: text; the parsed identity itself is not kept here.
    if (ParseUsbIdentity(port, &identity, error) < 0) return false;
  }
  for (const std::string& text : tagValues) {
    RecordTag tag;
    if (!ParseRecordTag(text, &tag, error)) return false;
    out->tags.push_back(tag);
  }
  return true;
}

// --wait's value: "true" when none was given (a flag's value), else seconds above 0.
bool ReadWait(const std::string& text, double* seconds, std::string* error) {
  // A bare --wait gives the flag's value "true", which stands for waiting without a bound.
  if (text == "true") {
    *seconds = WaitWithoutBound;
    return true;
  }
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  // !(value > 0) also rejects NaN. The accepted range is above 0 up to 1e9 seconds, and errno
  // catches an overflowing text such as "1e999".
  if (text.empty() || *end != '\0' || errno != 0 || !(value > 0) || value > 1e9) {
    *error = "--wait: SECONDS must be a number above 0, not \"" + text + "\"";
    return false;
  }
  *seconds = value;
  return true;
}

// As many digits as give the same number back, so a worker waits as long as its parent.
std::string WaitValue(double seconds) {
  char text[32];
  // %.17g holds enough digits for any double to read back equal: 0.1 gives "0.10000000000000001",
  // and 2.5 gives "2.5".
  std::snprintf(text, sizeof text, "%.17g", seconds);
  return text;
}

}  // namespace

std::string ToolName(const char* argv0) {
  const std::string path = argv0 != nullptr ? argv0 : "tarvik-cli";
  // Both separators are searched on every platform: "C:\tools\x.exe" gives "x.exe", and
  // "/usr/bin/x" gives "x".
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int ParseCliOptions(int argc, char** argv, CliOptions* out) {
  CLI::App app("Updates the firmware of a device with a serial bootloader, without a window: "
               "searches the port until the device's bootloader answers, writes the built-in "
               "image for its chip and board, and reports the result. Behaves toward the "
               "device exactly as the release's window does.");
  app.name(ToolName(argc > 0 ? argv[0] : nullptr));
  app.footer(ExitCodes);
  app.get_formatter()->column_width(28);
  std::vector<std::string> portValues;
  CLI::Option* port =
      app.add_option("-p,--port", portValues,
                     "COM<n>, a device path or a USB identity (below); several programs them "
                     "all at once; default: the port the window remembers")
          ->type_name("PORT");
  app.add_flag("--list-ports", out->listPorts,
               "list the serial ports present: COM name, device, description, USB identity "
               "(vendor and product id, serial number, maker, product) and stable path");
  app.add_flag("--list-images", out->listImages,
               "list the built-in images: the version listing, then chip, slot, sizes and "
               "masking of each image");
  app.add_flag("--json", out->json,
               "JSON Lines on standard output, one event a line; human text goes to standard "
               "error");
  CLI::Option* repeat = app.add_flag(
      "--repeat", out->repeat,
      "production mode: after each device wait until it leaves, then for the next one; "
      "one result line a device and a summary at the end");
  // CLI11 refuses --count without --repeat, and AtLeastOne checks the text before it is converted.
  app.add_option("--count", out->count, "with --repeat: stop after N devices")
      ->type_name("N")
      ->check(CLI::Validator(AtLeastOne, "", ""))
      ->needs(repeat);
  std::string waitText;
  // A string flag, so --wait may stand alone or carry =SECONDS; whether it was given at all is
  // read from its count after parsing.
  CLI::Option* wait = app.add_flag(
      "--wait", waitText,
      "wait for an absent port to appear and for a held one to be free before the search "
      "(at most SECONDS, else for ever); with --repeat, a port that leaves with a board is "
      "waited for in any case");
  wait->type_name("[=SECONDS]");
  app.add_flag("--identify", out->identify,
               "search, show the device's identification, the image it would get and every "
               "check before writing, and write nothing: exit 0 when it would program, 5 when "
               "it would refuse, 4 when no device answered");
  CLI::Option* record = app.add_option(
      "--record", out->record,
      "append one line per device to FILE, under a file lock: CSV when it ends in .csv, "
      "JSON Lines otherwise");
  record->type_name("FILE");
  std::vector<std::string> tagValues;
  app.add_option("--tag", tagValues,
                 "with --record: a column KEY with VALUE in every line, e.g. lot=L17 or "
                 "operator=ana (repeatable)")
      ->type_name("KEY=VALUE")
      ->needs(record);
  app.add_option("--trace", out->trace,
                 "write every byte sent and received, with monotonic time stamps, to FILE "
                 "(JSON Lines); with several ports, one file each, the port's name added "
                 "before the extension")
      ->type_name("FILE");
  app.add_flag("-q,--quiet", out->quiet, "no human text (results and errors still go out)");
  bool version = false;
  app.add_flag("--version", version, "print the identity, build date and time, and exit");
  // An empty group keeps --worker out of the help, and a worker cannot start without a --port.
  app.add_flag("--worker", out->worker)->group("")->needs(port);

  std::string error;
  try {
    app.parse(argc, argv);
    out->wait = wait->count() > 0;
    if (out->wait && !ReadWait(waitText, &out->waitSeconds, &error))
      throw CLI::ValidationError(error);
    if (!CheckValues(portValues, tagValues, out, &error)) throw CLI::ValidationError(error);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "%s: %s\nRun with --help for the options.\n", app.get_name().c_str(),
                 e.what());
    return ExitUsage;
  }
  // --version is honoured only after the whole line has parsed, so a bad option still ends with
  // ExitUsage.
  if (version) {
    std::printf("%s\n", VersionText().c_str());
    return 0;
  }
  if (out->worker) {
    // The parent's --json becomes the worker's status-event switch, and the worker always writes
    // JSON: with --worker --json both are true, and with --worker alone only json is.
    out->statusEvents = out->json;
    out->json = true;
  }
  return -1;
}

std::vector<std::string> WorkerArguments(const CliOptions& options) {
  std::vector<std::string> args = {"--worker"};
  if (options.json) args.push_back("--json");
  if (options.repeat) args.push_back("--repeat");
  // count stays 0 unless --count was given, and CLI11 held it at 1 or more, so only a given count
  // is passed on.
  if (options.count > 0) args.insert(args.end(), {"--count", std::to_string(options.count)});
  if (options.wait)
    args.push_back(options.waitSeconds == WaitWithoutBound
                       ? "--wait"
                       : "--wait=" + WaitValue(options.waitSeconds));
  if (options.identify) args.push_back("--identify");
  if (!options.record.empty()) args.insert(args.end(), {"--record", options.record});
  // Each tag is joined back into the KEY=VALUE form that ParseRecordTag reads.
  for (const RecordTag& t : options.tags) args.insert(args.end(), {"--tag", t.key + "=" + t.value});
  return args;
}
