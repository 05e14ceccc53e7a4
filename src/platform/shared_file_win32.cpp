// Shared appends on Windows: FILE_APPEND_DATA writes under LockFileEx of the whole file,
// then FlushFileBuffers. The file is shared for reading, writing and deletion, so that
// other writers and readers can open it while it is not locked.
#include "platform/shared_file.h"

#include <windows.h>

#include "platform/text.h"
#include "platform/wide_text.h"

namespace {

constexpr int LockRetryMs = 2;

// Builds *error from the system's text for the code, as the Linux version does with strerror.
int Fail(const std::string& what, const std::string& path, DWORD code, std::string* error) {
  if (error != nullptr) *error = what + " " + path + ": " + SystemErrorText(static_cast<int>(code));
  return -1;
}

void Release(HANDLE h) {
  OVERLAPPED whole{};
  // The unlocked range must be the one LockFileEx took: offset 0 (the zeroed OVERLAPPED) and a
  // length of MAXDWORD, MAXDWORD, which covers the whole file and beyond its end.
  UnlockFileEx(h, 0, MAXDWORD, MAXDWORD, &whole);
  CloseHandle(h);
}

HANDLE OpenLocked(const std::string& path, int lockTimeoutMs, std::string* error) {
  const HANDLE h = CreateFileW(WideText(path).c_str(), FILE_APPEND_DATA | GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    Fail("cannot open", path, GetLastError(), error);
    return INVALID_HANDLE_VALUE;
  }
  for (int waited = 0;; waited += LockRetryMs) {
    OVERLAPPED whole{};
    // LOCKFILE_FAIL_IMMEDIATELY makes each try return at once. With lockTimeoutMs 10 the tries
    // come at waited 0, 2, 4, 6, 8 and 10, six in all, and a timeout of 0 gives one try.
    if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                   &whole))
      return h;
    const DWORD code = GetLastError();
    // Any error other than a held lock fails at once, without retrying.
    if (code != ERROR_LOCK_VIOLATION || waited >= lockTimeoutMs) {
      CloseHandle(h);
      if (code == ERROR_LOCK_VIOLATION) {
        if (error != nullptr) *error = "cannot lock " + path + ": another program holds it";
      } else {
        Fail("cannot lock", path, code, error);
      }
      return INVALID_HANDLE_VALUE;
    }
    Sleep(LockRetryMs);
  }
}

}  // namespace

int AppendToSharedFile(const std::string& path, const std::string& header,
                       const std::string& text, int lockTimeoutMs, std::string* error) {
  const HANDLE h = OpenLocked(path, lockTimeoutMs, error);
  if (h == INVALID_HANDLE_VALUE) return -1;
  LARGE_INTEGER size{};
  GetFileSizeEx(h, &size);
  // The size is read under the lock, so only one writer finds the file empty and writes the
  // header.
  const std::string bytes = size.QuadPart == 0 ? header + text : text;
  DWORD written = 0;
  if (!WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
      written != bytes.size() || !FlushFileBuffers(h)) {
    // The code is taken before Release, whose calls could replace it.
    const DWORD code = GetLastError();
    Release(h);
    return Fail("cannot write", path, code, error);
  }
  Release(h);
  return 0;
}

int CheckSharedFile(const std::string& path, int lockTimeoutMs, std::string* firstLine,
                    std::string* error) {
  const HANDLE h = OpenLocked(path, lockTimeoutMs, error);
  if (h == INVALID_HANDLE_VALUE) return -1;
  char head[4096];
  DWORD n = 0;
  OVERLAPPED atStart{};
  const BOOL read = ReadFile(h, head, sizeof head, &n, &atStart);
  const DWORD code = GetLastError();
  Release(h);
  // ERROR_HANDLE_EOF is what a read at offset 0 of an empty file gives, and it yields an empty
  // first line, not a failure.
  if (!read && code != ERROR_HANDLE_EOF) return Fail("cannot read", path, code, error);
  const std::string start(head, read ? n : 0);
  // Without a line end in the first 4096 bytes, the whole buffer is the line.
  std::string line = start.substr(0, start.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (firstLine != nullptr) *firstLine = line;
  return 0;
}
