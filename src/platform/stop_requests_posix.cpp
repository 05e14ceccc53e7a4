// Stop requests on Linux: SIGINT and SIGTERM through a handler that only counts, and the
// worker's standard input polled without blocking.
#include "platform/stop_requests.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t signalled = 0;
BeforeExitAtOnce atOnce = nullptr;
int atOnceCode = 1;
bool watchingInput = false;
int inputRequests = 0;

[[noreturn]] void ExitAtOnce() {
  if (atOnce != nullptr) atOnce();
  _exit(atOnceCode);
}

// A first signal only sets the flag; a second signal, or one after a standard-input request, exits
// at once.
void OnStopSignal(int) {
  if (signalled == 0 && inputRequests == 0) {
    signalled = 1;
    return;
  }
  ExitAtOnce();
}

// poll with a zero timeout never blocks, and each byte read is one request, so three bytes count
// as three.
void ReadStopInput() {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return;
  char bytes[16];
  const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
  if (n > 0) {
    inputRequests += static_cast<int>(n);
  } else if (n == 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    ++inputRequests;  // the parent is gone
    watchingInput = false;
  }
}

}  // namespace

void CatchStopRequests(BeforeExitAtOnce beforeExit, int exitCode) {
  atOnce = beforeExit;
  atOnceCode = exitCode;
  // sa_flags stays 0: without SA_RESTART, a blocking call that the signal interrupts fails with
  // EINTR, so the program's wait ends early.
  struct sigaction action{};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void WatchStopInput() { watchingInput = true; }

int StopRequests() {
  if (watchingInput) ReadStopInput();
  // The signal flag and the stdin requests add up, so one of each also makes two.
  const int requests = signalled + inputRequests;
  if (requests >= 2) ExitAtOnce();
  return requests;
}

void SurviveClosedPipes() { signal(SIGPIPE, SIG_IGN); }
