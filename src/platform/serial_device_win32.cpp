// Serial devices through the Win32 communications functions: a COM port opened for
// exclusive use ("\\.\COM<n>", no sharing).
//
// Waiting for input is a one-byte read with a total read time-out of the wait's length (no
// interval time-out): the driver ends it when the first byte arrives, or when the time is
// up. The byte it brings is held for the next read. Every other read asks for no more than
// the driver's input queue holds (its count from ClearCommError), so it returns at once.
// Writes are bounded by the port's write time-outs.
//
// Ports are kept in a small table; the engine sees the table's index as its handle.
#include "platform/serial_device.h"

#include <windows.h>
#include <timeapi.h>

namespace {

struct Port {
  HANDLE handle = INVALID_HANDLE_VALUE;
  DWORD readTimeoutMs = MAXDWORD;  // the total read time-out the port has now; MAXDWORD: none set
  uint8_t early = 0;               // the byte a wait has read, until a read takes it
  bool holding = false;
};

constexpr int MaxHandles = 16;
Port ports[MaxHandles];
bool used[MaxHandles];

// The engine waits in steps of this length: the port keeps it as its read time-out, so
// that a wait of the usual length needs no call to change it.
constexpr DWORD UsualWaitMs = 5;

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
    case ERROR_BROKEN_PIPE:      // the line hung up (under Wine, a pty whose other end closed)
    case ERROR_NOT_READY:
      return SerialGone;
    case ERROR_SEM_TIMEOUT:
      return SerialTimedOut;
    default:
      return SerialFailed;
  }
}

// The read time-outs are 5 ms steps: the system timer at 1 ms, not its default 15.6 ms.
void RequestFineTimer() {
  static const bool fine = timeBeginPeriod(1) == TIMERR_NOERROR;
  (void)fine;
}

int Win32Open(const char* path, SerialHandle* out) {
  if (out == nullptr) return SerialFailed;
  *out = NoSerialHandle;
  if (path == nullptr || *path == '\0') return SerialNoDevice;
  int slot = 0;
  while (slot < MaxHandles && used[slot]) ++slot;
  if (slot == MaxHandles) return SerialFailed;
  RequestFineTimer();
  const HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                               nullptr);
  if (h == INVALID_HANDLE_VALUE) return ResultOf(GetLastError());
  FlushFileBuffers(h);
  ports[slot] = Port{};
  ports[slot].handle = h;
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

// A read ends when it has all it asks for or after ms; a write may take 10 ms a byte and 1 s
// more.
int SetReadTimeout(Port& p, DWORD ms) {
  if (p.readTimeoutMs == ms) return SerialOk;
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = 0;
  timeouts.ReadTotalTimeoutMultiplier = 0;
  timeouts.ReadTotalTimeoutConstant = ms;
  timeouts.WriteTotalTimeoutMultiplier = 10;
  timeouts.WriteTotalTimeoutConstant = 1000;
  if (!SetCommTimeouts(p.handle, &timeouts)) return SerialFailed;
  p.readTimeoutMs = ms;
  return SerialOk;
}

// Reads never wait for the line: they ask only for what has arrived.
int Win32SetImmediateReads(SerialHandle sh) {
  Port* p = PortOf(sh);
  return p == nullptr ? SerialFailed : SetReadTimeout(*p, UsualWaitMs);
}

int Win32RequestLowLatency(SerialHandle) { return SerialOk; }  // the driver's own business

// The bytes waiting in the driver's input queue, or a failure.
int Queued(Port& p) {
  DWORD errors = 0;
  COMSTAT status{};
  if (!ClearCommError(p.handle, &errors, &status)) return ResultOf(GetLastError());
  return static_cast<int>(status.cbInQue > 0x7FFFFFFF ? 0x7FFFFFFF : status.cbInQue);
}

// The held byte, then what the input queue holds (a driver that counts more than it hands
// over costs one read time-out at most). A failure after bytes comes with the next read.
int Win32Read(SerialHandle sh, uint8_t* buffer, int capacity) {
  Port* p = PortOf(sh);
  if (p == nullptr || buffer == nullptr || capacity < 0) return SerialFailed;
  if (capacity == 0) return 0;
  int count = 0;
  if (p->holding) {
    buffer[count++] = p->early;
    p->holding = false;
  }
  const int queued = Queued(*p);
  if (queued < 0) return count > 0 ? count : queued;
  const int wanted = queued < capacity - count ? queued : capacity - count;
  if (wanted == 0) return count;
  DWORD n = 0;
  if (!ReadFile(p->handle, buffer + count, static_cast<DWORD>(wanted), &n, nullptr))
    return count > 0 ? count : ResultOf(GetLastError());
  return count + static_cast<int>(n);
}

// The port's write time-outs bound the write; timeoutMs is the same bound.
int Win32Write(SerialHandle sh, const uint8_t* bytes, int count, int) {
  Port* p = PortOf(sh);
  if (p == nullptr || count < 0 || (bytes == nullptr && count > 0)) return SerialFailed;
  DWORD written = 0;
  if (!WriteFile(p->handle, bytes, static_cast<DWORD>(count), &written, nullptr))
    return ResultOf(GetLastError());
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

// Until a byte has arrived: at once when one is held or queued, else the one-byte read that
// ends at the first byte or when the time is up.
int Win32WaitReadable(SerialHandle sh, int timeoutMs) {
  Port* p = PortOf(sh);
  if (p == nullptr) return SerialFailed;
  if (p->holding) return 1;
  const int queued = Queued(*p);
  if (queued != 0) return queued > 0 ? 1 : queued;
  if (timeoutMs <= 0) return 0;
  const int set = SetReadTimeout(*p, static_cast<DWORD>(timeoutMs));
  if (set != SerialOk) return set;
  DWORD n = 0;
  if (!ReadFile(p->handle, &p->early, 1, &n, nullptr)) return ResultOf(GetLastError());
  p->holding = n == 1;
  return p->holding ? 1 : 0;
}

void Win32Close(SerialHandle sh) {
  Port* p = PortOf(sh);
  if (p == nullptr) return;
  CloseHandle(p->handle);
  *p = Port{};
  used[sh] = false;
}

const SerialBackend win32Backend = {
    Win32Open,  Win32Configure, Win32SetImmediateReads, Win32RequestLowLatency, Win32Read,
    Win32Write, Win32Drain,     Win32SetLine,           Win32WaitReadable,      Win32Close,
};

}  // namespace

const SerialBackend& DeviceSerialBackend() { return win32Backend; }

bool IsPseudoTerminalPath(const char*) { return false; }
