// Stop requests on Windows: the console's control events through a handler that only
// counts (and holds a closing console until the run has stopped), and the worker's standard input (an anonymous pipe) peeked without blocking.
#include "platform/stop_requests.h"

#include <windows.h>

namespace {

volatile LONG signalled = 0;
BeforeExitAtOnce atOnce = nullptr;
int atOnceCode = 1;
bool watchingInput = false;
int inputRequests = 0;

[[noreturn]] void ExitAtOnce() {
  if (atOnce != nullptr) atOnce();
  ExitProcess(static_cast<UINT>(atOnceCode));
}

BOOL WINAPI OnConsoleStop(DWORD event) {
  // A worker's stops come from its parent, which sees the same console: counting the console's
  // event too would make one stop two, the request to end at once.
  if (!watchingInput &&
      (InterlockedCompareExchange(&signalled, 1, 0) != 0 || inputRequests > 0))
    ExitAtOnce();
  // A closing console (or session) ends the process as soon as this handler returns: it
  // waits here instead while the run stops at its next wait and ends the process itself,
  // within the time the system allows.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
    Sleep(INFINITE);
  return TRUE;
}

void ReadStopInput() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD available = 0;
  if (!PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr)) {
    ++inputRequests;  // broken pipe: the parent is gone
    watchingInput = false;
    return;
  }
  if (available == 0) return;
  char bytes[16];
  DWORD n = 0;
  if (ReadFile(input, bytes, available < sizeof bytes ? available : sizeof bytes, &n, nullptr))
    inputRequests += static_cast<int>(n);
}

}  // namespace

void CatchStopRequests(BeforeExitAtOnce beforeExit, int exitCode) {
  atOnce = beforeExit;
  atOnceCode = exitCode;
  SetConsoleCtrlHandler(OnConsoleStop, TRUE);
}

void WatchStopInput() { watchingInput = true; }

int StopRequests() {
  if (watchingInput) ReadStopInput();
  const int requests = static_cast<int>(signalled) + inputRequests;
  if (requests >= 2) ExitAtOnce();
  return requests;
}

void SurviveClosedPipes() {}
