/*
 * Starts tarvik-devsim through ChildProcess for tests. launch() builds the command line from
 * DevsimOptions and adds the output-file flags under fixed names. start() then waits for the ready
 * line and splits it into port and pty. stop() tries SIGTERM and then SIGKILL, each with a bounded
 * wait, and the destructor calls it. Every path comes from output(), which reads the options saved
 * by launch(), so paths are empty before a launch or without an output folder.
 */
#include "support/devsim_process.h"

#include <signal.h>

#include <algorithm>

#include "sim/options.h"

namespace {

// The number of devices a --chip list plays one after another.
int DeviceCount(const std::vector<std::string>& args) {
  // The last --chip wins, and its list has one device more than it has commas: "0xFD,0x48" gives
  // 2. Without --chip the count is 1.
  int count = 1;
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--chip")
      count = 1 + static_cast<int>(std::count(args[i + 1].begin(), args[i + 1].end(), ','));
  return count;
}

}  // namespace

DevsimProcess::~DevsimProcess() { stop(); }

bool DevsimProcess::launch(const DevsimOptions& options) {
  // Saved first, because output() below and the path getters later read outputDir from options_.
  options_ = options;
  devices_ = DeviceCount(options.args);
  std::vector<std::string> args = options.args;
  if (!options.portsDir.empty()) args.insert(args.end(), {"--ports-dir", options.portsDir});
  if (!options.port.empty()) args.insert(args.end(), {"--port", options.port});
  if (!options.outputDir.empty())
    args.insert(args.end(), {"--dump", output("dump.hex"), "--transcript",
                             output("transcript.jsonl"), "--report", output("report.json")});
  if (options.captureStandardError) process_.captureStandardError();
  return process_.start(options.program, args, options.environment);
}

bool DevsimProcess::start(const DevsimOptions& options, std::string* error) {
  auto fail = [error](std::string why) {
    if (error != nullptr) *error = std::move(why);
    return false;
  };
  if (!launch(options)) return fail("tarvik-devsim could not be started");
  if (!process_.readLine(&readyLine_, options.readyTimeoutMs))
    return fail("tarvik-devsim did not get ready (bad options exit with code 2)");
  // "tarvik-devsim: COM<n> -> /dev/pts/<m>"
  const std::string prefix = "tarvik-devsim: ", arrow = " -> ";
  // "tarvik-devsim: COM3 -> /dev/pts/7" gives port "COM3" and pts "/dev/pts/7". The rfind at 0
  // tests that the line begins with the prefix.
  const size_t at = readyLine_.find(arrow);
  if (readyLine_.rfind(prefix, 0) != 0 || at == std::string::npos)
    return fail("unexpected ready line: " + readyLine_);
  port_ = readyLine_.substr(prefix.size(), at - prefix.size());
  ptsPath_ = readyLine_.substr(at + arrow.size());
  if (!options.port.empty() && port_ != options.port)
    return fail("ready on another port: " + readyLine_);
  return true;
}

int DevsimProcess::stop(int timeoutMs) {
  // When it has already ended, or was never started, this returns whatever exit code ChildProcess
  // holds.
  if (!process_.running()) return process_.exitCode();
  process_.signal(SIGTERM);
  if (process_.wait(timeoutMs)) return process_.exitCode();
  // After a kill the result is -1, whatever the second wait sees.
  process_.signal(SIGKILL);
  process_.wait(timeoutMs);
  return -1;
}

std::string DevsimProcess::output(const char* name) const {
  return options_.outputDir.empty() ? std::string() : options_.outputDir + "/" + name;
}

std::string DevsimProcess::dumpPath(int device) const {
  const std::string path = output("dump.hex");
  // Without an output folder there is no dump path; otherwise the base path, device number and
  // device count go to devsim::DeviceFileName.
  return path.empty() ? path : devsim::DeviceFileName(path, device, devices_);
}

std::string DevsimProcess::transcriptPath() const { return output("transcript.jsonl"); }

std::string DevsimProcess::reportPath() const { return output("report.json"); }

std::vector<std::string> DevsimProcess::transcriptLines() const {
  std::vector<std::string> lines;
  if (transcriptPath().empty()) return lines;
  const std::string all = ReadTextFile(transcriptPath());
  // Only lines ended by '\n' are kept, so a line still being written is dropped. An unreadable
  // file gives no lines.
  for (size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(all.substr(start, end - start));
  return lines;
}

int DevsimProcess::transcriptCountAll(const std::vector<std::string>& texts) const {
  int count = 0;
  // all_of adds 1 or 0 per line, and an empty texts list matches every line.
  for (const std::string& line : transcriptLines())
    count += std::all_of(texts.begin(), texts.end(), [&line](const std::string& text) {
      return line.find(text) != std::string::npos;
    });
  return count;
}
