// Serial devices through the Win32 communications functions: a COM port opened for
// exclusive use ("\\.\COM<n>", no sharing) and for overlapped I/O, so that waiting for input
// can end the moment the first byte arrives.
//
// Waiting for input keeps one one-byte read outstanding: it completes, and signals its
// event, when a byte arrives, and stays outstanding across waits that time out. The byte it
// brings is held for the next read, which also takes what the driver's input queue holds
// (its count from ClearCommError), so reads never wait. Writes are bounded by the port's
// write time-outs.
//
// Ports are kept in a small table; the engine sees the table's index as its handle.
#include "platform/serial_device.h"

#include <windows.h>
#include <timeapi.h>

namespace {

struct Port {
  HANDLE handle = INVALID_HANDLE_VALUE;
  HANDLE readEvent = nullptr;   // signalled when the outstanding read completes
  HANDLE writeEvent = nullptr;
  OVERLAPPED pending{};         // the outstanding one-byte read
  bool armed = false;           // whether that read is outstanding
  uint8_t early = 0;            // the byte it brought, until a read takes it
  bool holding = false;
  int failure = SerialOk;       // how it failed, until a read reports it
};

constexpr int MaxHandles = 16;
Port ports[MaxHandles];
bool used[MaxHandles];

// A read of what the input queue holds completes at once; this bounds it should a driver
// count bytes it cannot hand over.
constexpr DWORD QueuedReadLimitMs = 50;

Port* PortOf(SerialHandle h) { return h >= 0 && h < MaxHandles && used[h] ? &ports[h] : nullptr; }

// The result a failed call's error stands for.
int ResultOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return SerialNoDevice;
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY:
      return SerialBusy;
    case ERROR_ACCESS_DENIED:
      return SerialDenied;
    case ERROR_BAD_COMMAND:      // a USB adapter unplugged under an open handle
    case ERROR_DEVICE_REMOVED:
    case ERROR_OPERATION_ABORTED:
    case ERROR_GEN_FAILURE:
    case ERROR_BROKEN_PIPE:      // the line hung up (Wine, a pty whose other end closed)
    case ERROR_NOT_READY:
      return SerialGone;
    case ERROR_SEM_TIMEOUT:
      return SerialTimedOut;
    default:
      return SerialFailed;
  }
}

// The waits' time-outs are 5 ms steps: the system timer at 1 ms, not its default 15.6 ms.
void RequestFineTimer() {
  static const bool fine = timeBeginPeriod(1) == TIMERR_NOERROR;
  (void)fine;
}

void Forget(Port& p) {
  if (p.readEvent != nullptr) CloseHandle(p.readEvent);
  if (p.writeEvent != nullptr) CloseHandle(p.writeEvent);
  if (p.handle != INVALID_HANDLE_VALUE) CloseHandle(p.handle);
  p = Port{};
}

int Win32Open(const char* path, SerialHandle* out) {
  if (out == nullptr) return SerialFailed;
  *out = NoSerialHandle;
  if (path == nullptr || *path == '\0') return SerialNoDevice;
  int slot = 0;
  while (slot < MaxHandles && used[slot]) ++slot;
  if (slot == MaxHandles) return SerialFailed;
  RequestFineTimer();
  Port p;
  p.handle = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OVERLAPPED, nullptr);
  if (p.handle == INVALID_HANDLE_VALUE) return ResultOf(GetLastError());
  p.readEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  p.writeEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (p.readEvent == nullptr || p.writeEvent == nullptr) {
    Forget(p);
    return SerialFailed;
  }
  FlushFileBuffers(p.handle);
  ports[slot] = p;
  used[slot] = true;
  *out = slot;
  return SerialOk;
}

// The line settings on the driver's own DCB: every member the settings do not name keeps the
// driver's value.
int Win32Configure(SerialHandle sh, const LineSettings& settings) {
  Port* p = PortOf(sh);
  if (p == nullptr) return SerialFailed;
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(p->handle, &dcb)) return SerialFailed;
  dcb.BaudRate = settings.baudRate;
  dcb.fBinary = 1;
  dcb.fParity = 0;
  dcb.fOutxCtsFlow = 0;
  dcb.fOutxDsrFlow = 0;
  dcb.fDtrControl = DTR_CONTROL_DISABLE;
  dcb.fDsrSensitivity = 0;
  dcb.fTXContinueOnXoff = 0;
  dcb.fOutX = 0;
  dcb.fInX = 0;
  dcb.fErrorChar = 0;
  dcb.fNull = 0;
  dcb.fRtsControl = RTS_CONTROL_DISABLE;
  dcb.fAbortOnError = 0;
  dcb.ByteSize = settings.byteSize;
  dcb.Parity = settings.parity;
  dcb.StopBits = settings.stopBits;
  if (!SetCommState(p->handle, &dcb)) return SerialConfigFailed;
  if (!SetupComm(p->handle, 32768, 9216)) return SerialFailed;
  return SerialOk;
}

// A read completes when it has all the bytes it asks for: the waiting read asks for one,
// every other read for what is queued, so none of them waits for the line. A write may take
// 10 ms a byte and 1 s more.
int Win32SetImmediateReads(SerialHandle sh) {
  Port* p = PortOf(sh);
  if (p == nullptr) return SerialFailed;
  COMMTIMEOUTS timeouts{};
  GetCommTimeouts(p->handle, &timeouts);
  timeouts.ReadIntervalTimeout = 0;
  timeouts.ReadTotalTimeoutMultiplier = 0;
  timeouts.ReadTotalTimeoutConstant = 0;
  timeouts.WriteTotalTimeoutMultiplier = 10;
  timeouts.WriteTotalTimeoutConstant = 1000;
  return SetCommTimeouts(p->handle, &timeouts) ? SerialOk : SerialFailed;
}

int Win32RequestLowLatency(SerialHandle) { return SerialOk; }  // the driver's own business

// Takes the outstanding read's outcome once it has completed; false while it is outstanding.
bool Settle(Port& p, bool wait) {
  if (!p.armed) return true;
  DWORD n = 0;
  if (!GetOverlappedResult(p.handle, &p.pending, &n, wait ? TRUE : FALSE)) {
    const DWORD error = GetLastError();
    if (error == ERROR_IO_INCOMPLETE) return false;
    p.failure = ResultOf(error);
  }
  p.armed = false;
  p.holding = p.holding || n == 1;
  return true;
}

// Starts the one-byte read that waits for input, unless one is outstanding or a byte or a
// failure is already there.
void Arm(Port& p) {
  if (p.armed || p.holding || p.failure != SerialOk) return;
  p.pending = OVERLAPPED{};
  p.pending.hEvent = p.readEvent;
  ResetEvent(p.readEvent);
  DWORD n = 0;
  if (ReadFile(p.handle, &p.early, 1, &n, &p.pending)) {
    p.holding = n == 1;
    return;
  }
  const DWORD error = GetLastError();
  if (error == ERROR_IO_PENDING) {
    p.armed = true;
  } else {
    p.failure = ResultOf(error);
  }
}

// The bytes waiting in the driver's input queue, or a failure.
int Queued(Port& p) {
  DWORD errors = 0;
  COMSTAT status{};
  if (!ClearCommError(p.handle, &errors, &status)) return ResultOf(GetLastError());
  return static_cast<int>(status.cbInQue > 0x7FFFFFFF ? 0x7FFFFFFF : status.cbInQue);
}

// Reads count queued bytes: the count read, or a failure.
int ReadQueued(Port& p, uint8_t* buffer, int count) {
  OVERLAPPED o{};
  o.hEvent = p.readEvent;
  ResetEvent(p.readEvent);
  DWORD n = 0;
  if (ReadFile(p.handle, buffer, static_cast<DWORD>(count), &n, &o)) return static_cast<int>(n);
  DWORD error = GetLastError();
  if (error != ERROR_IO_PENDING) return ResultOf(error);
  if (WaitForSingleObject(p.readEvent, QueuedReadLimitMs) != WAIT_OBJECT_0) CancelIoEx(p.handle, &o);
  if (GetOverlappedResult(p.handle, &o, &n, TRUE)) return static_cast<int>(n);
  error = GetLastError();
  return error == ERROR_OPERATION_ABORTED ? static_cast<int>(n) : ResultOf(error);
}

int Win32Read(SerialHandle sh, uint8_t* buffer, int capacity) {
  Port* p = PortOf(sh);
  if (p == nullptr || buffer == nullptr || capacity < 0) return SerialFailed;
  if (capacity == 0) return 0;
  if (!Settle(*p, false)) return 0;  // the waiting read has nothing yet: nothing has arrived
  int count = 0;
  if (p->holding) {
    buffer[count++] = p->early;
    p->holding = false;
  }
  if (p->failure != SerialOk) {
    if (count > 0) return count;  // the failure comes with the next read
    return p->failure;
  }
  const int queued = Queued(*p);
  if (queued < 0) return count > 0 ? count : queued;
  const int wanted = queued < capacity - count ? queued : capacity - count;
  if (wanted == 0) return count;
  const int n = ReadQueued(*p, buffer + count, wanted);
  if (n < 0) return count > 0 ? count : n;
  return count + n;
}

// The port's write time-outs bound the write; timeoutMs is the same bound.
int Win32Write(SerialHandle sh, const uint8_t* bytes, int count, int) {
  Port* p = PortOf(sh);
  if (p == nullptr || count < 0 || (bytes == nullptr && count > 0)) return SerialFailed;
  OVERLAPPED o{};
  o.hEvent = p->writeEvent;
  ResetEvent(p->writeEvent);
  DWORD written = 0;
  if (!WriteFile(p->handle, bytes, static_cast<DWORD>(count), &written, &o)) {
    const DWORD error = GetLastError();
    if (error != ERROR_IO_PENDING) return ResultOf(error);
    if (!GetOverlappedResult(p->handle, &o, &written, TRUE)) return ResultOf(GetLastError());
  }
  return written == static_cast<DWORD>(count) ? SerialOk : SerialTimedOut;
}

int Win32Drain(SerialHandle sh, int) {
  Port* p = PortOf(sh);
  if (p == nullptr) return SerialFailed;
  return FlushFileBuffers(p->handle) ? SerialOk : ResultOf(GetLastError());
}

int Win32SetLine(SerialHandle sh, ModemLine line, bool on) {
  Port* p = PortOf(sh);
  if (p == nullptr) return SerialFailed;
  const DWORD function = line == ModemLine::Dtr ? (on ? SETDTR : CLRDTR) : (on ? SETRTS : CLRRTS);
  return EscapeCommFunction(p->handle, function) ? SerialOk : ResultOf(GetLastError());
}

// Until a byte has arrived: at once when one is held or queued, else when the waiting read
// completes or the time is up.
int Win32WaitReadable(SerialHandle sh, int timeoutMs) {
  Port* p = PortOf(sh);
  if (p == nullptr) return SerialFailed;
  if (!Settle(*p, false)) {
    // Outstanding from an earlier wait: whatever arrives completes it.
  } else if (!p->holding && p->failure == SerialOk) {
    const int queued = Queued(*p);
    if (queued != 0) return queued > 0 ? 1 : queued;
    Arm(*p);
  }
  if (p->armed &&
      WaitForSingleObject(p->readEvent, static_cast<DWORD>(timeoutMs > 0 ? timeoutMs : 0)) ==
          WAIT_OBJECT_0)
    Settle(*p, true);
  if (p->holding) return 1;
  return p->failure != SerialOk ? p->failure : 0;
}

void Win32Close(SerialHandle sh) {
  Port* p = PortOf(sh);
  if (p == nullptr) return;
  if (p->armed) {
    CancelIoEx(p->handle, &p->pending);
    DWORD n = 0;
    GetOverlappedResult(p->handle, &p->pending, &n, TRUE);
  }
  Forget(*p);
  used[sh] = false;
}

const SerialBackend win32Backend = {
    Win32Open,  Win32Configure, Win32SetImmediateReads, Win32RequestLowLatency, Win32Read,
    Win32Write, Win32Drain,     Win32SetLine,           Win32WaitReadable,      Win32Close,
};

}  // namespace

const SerialBackend& DeviceSerialBackend() { return win32Backend; }

bool IsPseudoTerminalPath(const char*) { return false; }
