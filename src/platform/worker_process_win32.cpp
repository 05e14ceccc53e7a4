// Workers on Windows: CreateProcessW of the program's own executable with anonymous pipes as
// its standard input and output, in a process group of its own (which keeps the console's
// Ctrl+C from it). Anonymous pipes have no waiting for several at once: their output is
// peeked in short steps.
#include "platform/worker_process.h"

#include <windows.h>

#include "platform/wide_text.h"

namespace {

constexpr int PeekStepMs = 5;

HANDLE AsHandle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

void CloseEnd(intptr_t* h) {
  if (*h != -1) CloseHandle(AsHandle(*h));
  *h = -1;
}

// One argument as the C runtime's command-line parsing gives it back.
std::string Quoted(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
  std::string q = "\"";
  size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    q.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    q.push_back(c);
  }
  q.append(backslashes * 2, '\\');
  q.push_back('"');
  return q;
}

std::string Failure(const char* what) {
  return std::string(what) + " (error " + std::to_string(GetLastError()) + ")";
}

}  // namespace

int StartWorker(const std::string& argv0, const std::vector<std::string>& args, Worker* out,
                std::string* error) {
  // Wide, as the arguments are UTF-8 (a record path or tag in any language reaches the
  // worker as given), and long enough for any path.
  std::wstring exe(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
  if (length == 0 || length >= exe.size()) {
    *error = Failure("cannot find the program's own file");
    return -1;
  }
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE inRead = nullptr, inWrite = nullptr, outRead = nullptr, outWrite = nullptr;
  if (!CreatePipe(&inRead, &inWrite, &inherited, 0)) {
    *error = Failure("cannot make a pipe");
    return -1;
  }
  if (!CreatePipe(&outRead, &outWrite, &inherited, 0)) {
    *error = Failure("cannot make a pipe");
    CloseHandle(inRead);
    CloseHandle(inWrite);
    return -1;
  }
  // The parent's ends stay with the parent.
  SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  HANDLE errorHandle = nullptr;
  DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_ERROR_HANDLE), GetCurrentProcess(),
                  &errorHandle, 0, TRUE, DUPLICATE_SAME_ACCESS);

  std::string commandLine = Quoted(argv0);
  for (const std::string& a : args) commandLine += " " + Quoted(a);
  std::wstring wideCommandLine = WideText(commandLine);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead;
  startup.hStdOutput = outWrite;
  startup.hStdError = errorHandle;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(exe.c_str(), wideCommandLine.data(), nullptr, nullptr, TRUE,
                                      CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup,
                                      &process);
  if (!started) *error = Failure("cannot start a worker");
  CloseHandle(inRead);
  CloseHandle(outWrite);
  if (errorHandle != nullptr) CloseHandle(errorHandle);
  if (!started) {
    CloseHandle(inWrite);
    CloseHandle(outRead);
    return -1;
  }
  CloseHandle(process.hThread);
  out->process = reinterpret_cast<intptr_t>(process.hProcess);
  out->input = reinterpret_cast<intptr_t>(inWrite);
  out->output = reinterpret_cast<intptr_t>(outRead);
  return 0;
}

void WaitForWorkerOutput(const std::vector<Worker>& workers, int timeoutMs) {
  for (int waited = 0;; waited += PeekStepMs) {
    for (const Worker& w : workers) {
      if (w.output == -1) continue;
      DWORD available = 0;
      if (!PeekNamedPipe(AsHandle(w.output), nullptr, 0, nullptr, &available, nullptr) ||
          available > 0)
        return;
    }
    if (waited >= timeoutMs) return;
    Sleep(PeekStepMs);
  }
}

int ReadWorkerOutput(Worker& worker, char* buffer, int capacity) {
  if (worker.output == -1) return -1;
  DWORD available = 0;
  if (!PeekNamedPipe(AsHandle(worker.output), nullptr, 0, nullptr, &available, nullptr)) {
    CloseEnd(&worker.output);  // broken pipe: the worker's output has ended
    return -1;
  }
  if (available == 0) return 0;
  DWORD n = 0;
  const DWORD want = available < static_cast<DWORD>(capacity) ? available : capacity;
  if (!ReadFile(AsHandle(worker.output), buffer, want, &n, nullptr)) {
    CloseEnd(&worker.output);
    return -1;
  }
  return static_cast<int>(n);
}

void SendToWorker(Worker& worker, const char* bytes, int count) {
  if (worker.input == -1) return;
  DWORD written = 0;
  if (!WriteFile(AsHandle(worker.input), bytes, static_cast<DWORD>(count), &written, nullptr))
    CloseEnd(&worker.input);
}

int FinishWorker(Worker& worker, int timeoutMs) {
  CloseEnd(&worker.input);
  CloseEnd(&worker.output);
  if (worker.process == -1) return -1;
  const HANDLE process = AsHandle(worker.process);
  int code = -1;
  if (WaitForSingleObject(process, static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0) {
    DWORD exitCode = 0;
    if (GetExitCodeProcess(process, &exitCode)) code = static_cast<int>(exitCode);
  } else {
    TerminateProcess(process, 1);
    WaitForSingleObject(process, INFINITE);
  }
  CloseHandle(process);
  worker.process = -1;
  return code;
}
