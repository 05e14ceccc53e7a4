// A program started by a test: arguments, extra environment, its standard output read
// line by line, and a bounded wait for its end. Every wait has a bound, so a test that
// goes wrong fails instead of hanging.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();  // kills the program if it still runs
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts the program; environment entries "NAME=value" are added to (or replace) the
  // test's own. False when it could not be started.
  bool start(const std::string& program, const std::vector<std::string>& args,
             const std::vector<std::string>& environment = {});
  // Takes the program's standard error on a pipe of its own for standardError(), instead
  // of letting it go to the test's. Before start().
  void captureStandardError() { captureError_ = true; }
  // The next line of standard output, waiting at most timeoutMs; false at end or time-out.
  bool readLine(std::string* line, int timeoutMs);
  // What the program wrote on standard error until it closed it, or until timeoutMs.
  std::string standardError(int timeoutMs);
  // Sends a signal.
  void signal(int sig);
  // Waits for the end; false on time-out. exitCode() is then the exit status (or -1 when a
  // signal ended it).
  bool wait(int timeoutMs);
  bool running();
  int exitCode() const { return exitCode_; }
  // The processor time (user and system) it took; known once wait() has seen it end.
  double cpuSeconds() const { return cpuSeconds_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  bool captureError_ = false;
  double cpuSeconds_ = 0;
  std::string pending_;
  int exitCode_ = -1;
  bool ended_ = false;
};

// The whole of a text file; empty when it cannot be read.
std::string ReadTextFile(const std::string& path);
