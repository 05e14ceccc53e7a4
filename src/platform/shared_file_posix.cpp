// Shared appends on Linux: O_APPEND writes under an flock of the whole file, then fdatasync.
// The lock is taken without blocking, again and again until the time is up, so that a
// writer stuck elsewhere cannot hang a run.
#include "platform/shared_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace {

constexpr int LockRetryMs = 2;

int Fail(const std::string& what, const std::string& path, int err, std::string* error) {
  if (error != nullptr) *error = what + " " + path + ": " + std::strerror(err);
  return -1;
}

void PauseMs(int ms) {
  timespec ts{0, ms * 1000000L};
  nanosleep(&ts, nullptr);
}

// Opens and locks; the descriptor, or -1 with the reason.
int OpenLocked(const std::string& path, int lockTimeoutMs, std::string* error) {
  const int fd = open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return Fail("cannot open", path, errno, error);
  for (int waited = 0;; waited += LockRetryMs) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    const int err = errno;
    if (err == EINTR) continue;
    if (err != EWOULDBLOCK || waited >= lockTimeoutMs) {
      close(fd);
      if (err == EWOULDBLOCK) {
        if (error != nullptr) *error = "cannot lock " + path + ": another program holds it";
        return -1;
      }
      return Fail("cannot lock", path, err, error);
    }
    PauseMs(LockRetryMs);
  }
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// On disk before the append returns; a special file that keeps nothing (a pipe, a terminal)
// has nothing to sync.
bool Sync(int fd) { return fdatasync(fd) == 0 || errno == EINVAL || errno == EROFS; }

void Unlock(int fd) {
  flock(fd, LOCK_UN);
  close(fd);
}

}  // namespace

int AppendToSharedFile(const std::string& path, const std::string& header,
                       const std::string& text, int lockTimeoutMs, std::string* error) {
  const int fd = OpenLocked(path, lockTimeoutMs, error);
  if (fd < 0) return -1;
  const off_t size = lseek(fd, 0, SEEK_END);
  std::string bytes = size == 0 ? header + text : text;
  if (!WriteAll(fd, bytes) || !Sync(fd)) {
    const int err = errno;
    // A line written in part (a full disk) is taken back, so that the next writer's line
    // does not join it.
    [[maybe_unused]] const int takenBack = size >= 0 ? ftruncate(fd, size) : -1;
    Unlock(fd);
    return Fail("cannot write", path, err, error);
  }
  Unlock(fd);
  return 0;
}

int CheckSharedFile(const std::string& path, int lockTimeoutMs, std::string* firstLine,
                    std::string* error) {
  const int fd = OpenLocked(path, lockTimeoutMs, error);
  if (fd < 0) return -1;
  char head[4096];
  const ssize_t n = pread(fd, head, sizeof head, 0);
  const int err = errno;
  Unlock(fd);
  if (n < 0) return Fail("cannot read", path, err, error);
  const std::string start(head, static_cast<size_t>(n));
  std::string line = start.substr(0, start.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (firstLine != nullptr) *firstLine = line;
  return 0;
}
