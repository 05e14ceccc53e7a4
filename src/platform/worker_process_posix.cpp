// Workers on Linux: posix_spawn of /proc/self/exe with pipes on descriptors 0 and 1, in a
// process group of its own.
#include "platform/worker_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

// Passed to posix_spawn so the worker gets this process's environment.
extern char** environ;

namespace {

// Sets the end to -1 after closing, so a second call, or one on an end never opened, does nothing.
void CloseEnd(intptr_t* fd) {
  if (*fd >= 0) close(static_cast<int>(*fd));
  *fd = -1;
}

}  // namespace

int StartWorker(const std::string& argv0, const std::vector<std::string>& args, Worker* out,
                std::string* error) {
  int in[2], outPipe[2];
  // O_CLOEXEC keeps these ends out of this and any later worker; dup2 onto descriptors 0 and 1
  // clears the flag on those copies only.
  if (pipe2(in, O_CLOEXEC) != 0) {
    *error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return -1;
  }
  if (pipe2(outPipe, O_CLOEXEC) != 0) {
    *error = std::string("cannot make a pipe: ") + std::strerror(errno);
    close(in[0]);
    close(in[1]);
    return -1;
  }
  std::vector<char*> argv = {const_cast<char*>(argv0.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Process group 0 means a new group whose id is the worker's pid.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  const int r =
      posix_spawn(&pid, "/proc/self/exe", &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops the worker's ends: otherwise closing in[1] would never give the worker end of
  // input, and the worker's exit would never give the parent end of output.
  close(in[0]);
  close(outPipe[1]);
  if (r != 0) {
    close(in[1]);
    close(outPipe[0]);
    *error = std::string("cannot start a worker: ") + std::strerror(r);
    return -1;
  }
  // Only the output end is non-blocking, so ReadWorkerOutput returns 0 when nothing has come.
  fcntl(outPipe[0], F_SETFL, fcntl(outPipe[0], F_GETFL) | O_NONBLOCK);
  out->process = pid;
  out->input = in[1];
  out->output = outPipe[0];
  return 0;
}

void WaitForWorkerOutput(const std::vector<Worker>& workers, int timeoutMs) {
  std::vector<pollfd> fds;
  for (const Worker& w : workers)
    if (w.output >= 0) fds.push_back({static_cast<int>(w.output), POLLIN, 0});
  if (fds.empty()) {
    // With no output left the whole timeout is slept: 1500 ms is 1 s and 500000000 ns.
    timespec ts{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
    return;
  }
  poll(fds.data(), fds.size(), timeoutMs);  // a signal only shortens the wait
}

int ReadWorkerOutput(Worker& worker, char* buffer, int capacity) {
  if (worker.output < 0) return -1;
  for (;;) {
    const ssize_t n = read(static_cast<int>(worker.output), buffer, static_cast<size_t>(capacity));
    if (n > 0) return static_cast<int>(n);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    CloseEnd(&worker.output);
    return -1;
  }
}

void SendToWorker(Worker& worker, const char* bytes, int count) {
  if (worker.input < 0) return;
  // A worker that has ended leaves a pipe without reader: EPIPE (SIGPIPE is ignored).
  if (write(static_cast<int>(worker.input), bytes, static_cast<size_t>(count)) < 0 &&
      errno == EPIPE)
    CloseEnd(&worker.input);
}

int FinishWorker(Worker& worker, int timeoutMs) {
  CloseEnd(&worker.input);
  CloseEnd(&worker.output);
  if (worker.process <= 0) return -1;
  const pid_t pid = static_cast<pid_t>(worker.process);
  int status = 0;
  // Polled every 10 ms; with timeoutMs 100 the worker gets 11 checks before it is killed.
  for (int waited = 0;; waited += 10) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) return -1;
    if (waited >= timeoutMs) {
      kill(pid, SIGKILL);
      // The blocking wait reaps the killed worker.
      waitpid(pid, &status, 0);
      worker.process = -1;
      return -1;
    }
    timespec ts{0, 10 * 1000000L};
    nanosleep(&ts, nullptr);
  }
  worker.process = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
