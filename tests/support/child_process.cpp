/*
 * Runs a program as a child with posix_spawn, with its standard output and, if asked, its standard
 * error piped back, and with the parent's environment plus given entries that replace or add.
 * readLine keeps the unread part of the output in pending_ between calls, and standardError drains
 * the error pipe until its end or a deadline. wait polls wait4 without blocking, and the first
 * time it reaps the child it stores the exit code and CPU time, after which signal and running
 * leave the process alone. captureError_ must be set before start, and the destructor kills a
 * child that has not been reaped.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace {

// The monotonic clock keeps deadlines unaffected by changes to the wall clock.
int64_t NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1'000'000;
}

// Appends what fd has to `to`, waiting at most until deadlineMs; false at its end or time-out.
bool ReadMore(int fd, int64_t deadlineMs, std::string* to) {
  const int64_t left = deadlineMs - NowMs();
  // A negative fd, as for standard error that was not captured, reads nothing.
  if (left <= 0 || fd < 0) return false;
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(left)) <= 0) return false;
  char buffer[4096];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n <= 0) return false;
  to->append(buffer, static_cast<size_t>(n));
  return true;
}

}  // namespace

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !ended_) {
    kill(pid_, SIGKILL);
    wait(5000);
  }
  if (out_ >= 0) close(out_);
  if (err_ >= 0) close(err_);
}

bool ChildProcess::start(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment) {
  int pipeFds[2];
  // O_CLOEXEC keeps the parent's pipe ends out of the child; dup2 onto stdout and stderr gives the
  // child copies without that flag.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  int errorFds[2] = {-1, -1};
  if (captureError_ && pipe2(errorFds, O_CLOEXEC) != 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return false;
  }
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    // An inherited entry is dropped if any extra has the same name, so TARVIK_PORTS_DIR=/x
    // replaces an inherited TARVIK_PORTS_DIR; the extras go at the end.
    for (const std::string& extra : environment)
      replaced = replaced || extra.substr(0, extra.find('=')) == name;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), environment.begin(), environment.end());
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  if (captureError_) posix_spawn_file_actions_adddup2(&actions, errorFds[1], STDERR_FILENO);
  const int r = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write ends, so a read sees end of file once the child exits.
  close(pipeFds[1]);
  out_ = pipeFds[0];
  if (captureError_) {
    close(errorFds[1]);
    err_ = errorFds[0];
  }
  // On failure the read end stays in out_ for the destructor to close, and pid_ of -1 makes wait
  // return true at once.
  if (r != 0) {
    pid_ = -1;
    return false;
  }
  return true;
}

bool ChildProcess::readLine(std::string* line, int timeoutMs) {
  const int64_t deadline = NowMs() + timeoutMs;
  for (;;) {
    const size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      *line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return true;
    }
    // A last line without '\n' stays in pending_, and false is returned.
    if (!ReadMore(out_, deadline, &pending_)) return false;
  }
}

std::string ChildProcess::standardError(int timeoutMs) {
  const int64_t deadline = NowMs() + timeoutMs;
  std::string text;
  while (ReadMore(err_, deadline, &text)) {
  }
  return text;
}

void ChildProcess::signal(int sig) {
  if (pid_ > 0 && !ended_) kill(pid_, sig);
}

bool ChildProcess::running() {
  if (pid_ <= 0 || ended_) return false;
  // wait(0) makes one wait4 try, which also reaps the child if it has ended.
  return !wait(0);
}

bool ChildProcess::wait(int timeoutMs) {
  if (pid_ <= 0) return true;
  if (ended_) return true;
  const int64_t deadline = NowMs() + timeoutMs;
  for (;;) {
    int status = 0;
    rusage usage{};
    const pid_t r = wait4(pid_, &status, WNOHANG, &usage);
    if (r == pid_) {
      ended_ = true;
      // A child ended by a signal gets -1.
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
      cpuSeconds_ = seconds(usage.ru_utime) + seconds(usage.ru_stime);
      return true;
    }
    // The deadline is checked after the wait4 try, so a zero timeout still checks once; between
    // tries it sleeps 10 ms.
    if (NowMs() >= deadline) return false;
    usleep(10'000);
  }
}

std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
