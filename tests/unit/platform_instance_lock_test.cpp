// The single-instance lock between real processes.
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "support/scoped_env.h"
#include "support/scratch_dir.h"

namespace {

// Releases any lock this process holds before and after each test, so no result carries over. Each
// test has its own scratch folder, whose path must not be empty.
class InstanceLockTest : public testing::Test {
 protected:
  void SetUp() override {
    ReleaseInstanceLock();
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override { ReleaseInstanceLock(); }
  ScratchDir scratch;
  const std::string dir = scratch.path();
};

TEST_F(InstanceLockTest, SecondProcessSeesTakenUntilFirstIsKilled) {
  ScopedEnv runtime("XDG_RUNTIME_DIR", dir.c_str());
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // The child takes the lock, reports the result through the pipe and then sleeps holding it; the
  // parent blocks on that one byte, so it checks only after the child has tried.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const char result = static_cast<char>(AcquireInstanceLock("TARVIK.MUTEX"));
    (void)!write(ready[1], &result, 1);
    for (;;) pause();  // holds the lock until killed
  }
  close(ready[1]);
  char childResult = 0;
  ASSERT_EQ(read(ready[0], &childResult, 1), 1);
  close(ready[0]);
  EXPECT_EQ(childResult, InstanceLockHeld);

  EXPECT_EQ(AcquireInstanceLock("TARVIK.MUTEX"), InstanceLockTaken);
  EXPECT_EQ(AcquireInstanceLock("TARVIK.MUTEX"), InstanceLockTaken);  // nothing kept from a refusal

  // SIGKILL gives the child no chance to release the lock; once it is reaped, the lock must be
  // obtainable here.
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(AcquireInstanceLock("TARVIK.MUTEX"), InstanceLockHeld);
  EXPECT_EQ(AcquireInstanceLock("TARVIK.MUTEX"), InstanceLockHeld);  // held already: still ours
}

// The user's own folder in the temp folder.
std::string OwnFolder(const std::string& tmp) { return tmp + "/tarvik-" + std::to_string(getuid()); }

// Unset, empty, missing and world-writable runtime folders all fall back to the user's own folder
// under TMPDIR, which must be made with mode 0700 and hold the name's .lock file.
TEST_F(InstanceLockTest, FallsBackToTheUsersOwnFolderInTheTempFolder) {
  const std::string missing = dir + "/no-such-folder";
  const std::string open = dir + "/open";
  // chmod follows mkdir because the umask may strip write bits from the mode given to mkdir.
  mkdir(open.c_str(), 0777);
  chmod(open.c_str(), 0777);  // a runtime folder others may write in is not used
  for (const char* runtimeDir : {static_cast<const char*>(nullptr), "", missing.c_str(), open.c_str()}) {
    SCOPED_TRACE(runtimeDir != nullptr ? runtimeDir : "(unset)");
    ScopedEnv runtime("XDG_RUNTIME_DIR", runtimeDir);
    ScopedEnv tmp("TMPDIR", dir.c_str());
    EXPECT_EQ(AcquireInstanceLock("fallback"), InstanceLockHeld);
    EXPECT_EQ(access((OwnFolder(dir) + "/fallback.lock").c_str(), F_OK), 0);
    struct stat st{};
    ASSERT_EQ(lstat(OwnFolder(dir).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ReleaseInstanceLock();
  }
}

TEST_F(InstanceLockTest, AnotherUsersLockInTheSharedTempFolderDoesNotStopThisOne) {
  ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  ScopedEnv tmp("TMPDIR", dir.c_str());
  // Another user's program holds a lock file of the same name in the shared folder, and
  // says so once it does.
  const std::string shared = dir + "/TARVIK.MUTEX.lock";
  int held[2];
  ASSERT_EQ(pipe(held), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child locks the same-named file in the shared temp folder and reports whether that worked.
  if (child == 0) {
    const int fd = open(shared.c_str(), O_RDWR | O_CREAT, 0666);
    const char locked = fd >= 0 && flock(fd, LOCK_EX) == 0;
    (void)!write(held[1], &locked, 1);
    for (;;) pause();
  }
  // Kills and reaps the child when the test returns, a failed ASSERT included.
  const struct Reaper {
    pid_t pid;
    ~Reaper() {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } reaper{child};
  close(held[1]);
  char locked = 0;
  ASSERT_EQ(read(held[0], &locked, 1), 1);
  close(held[0]);
  ASSERT_TRUE(locked);
  // A non-blocking probe confirms the shared file really is locked before the check that this
  // process still gets its own lock.
  const int probe = open(shared.c_str(), O_RDWR);
  EXPECT_EQ(flock(probe, LOCK_EX | LOCK_NB), -1) << "the other program holds it";
  close(probe);

  EXPECT_EQ(AcquireInstanceLock("TARVIK.MUTEX"), InstanceLockHeld);
}

// A folder made beforehand that is open to others, or that is a link, makes the lock unavailable,
// and the last check confirms nothing was created through the link.
TEST_F(InstanceLockTest, AnOwnFolderThatIsNotPrivateIsNotUsed) {
  ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  ScopedEnv tmp("TMPDIR", dir.c_str());
  // Made by someone else beforehand: open to others, or a link to elsewhere.
  mkdir(OwnFolder(dir).c_str(), 0777);
  chmod(OwnFolder(dir).c_str(), 0777);
  EXPECT_EQ(AcquireInstanceLock("TARVIK.MUTEX"), InstanceLockUnavailable);
  rmdir(OwnFolder(dir).c_str());
  const std::string elsewhere = dir + "/elsewhere";
  mkdir(elsewhere.c_str(), 0700);
  ASSERT_EQ(symlink(elsewhere.c_str(), OwnFolder(dir).c_str()), 0);
  EXPECT_EQ(AcquireInstanceLock("TARVIK.MUTEX"), InstanceLockUnavailable);
  EXPECT_NE(access((elsewhere + "/TARVIK.MUTEX.lock").c_str(), F_OK), 0);
}

// A name with a path part, and the empty name, are both refused.
TEST_F(InstanceLockTest, NameThatIsAPathIsRefused) {
  ScopedEnv runtime("XDG_RUNTIME_DIR", dir.c_str());
  EXPECT_EQ(AcquireInstanceLock("../escape"), InstanceLockUnavailable);
  EXPECT_EQ(AcquireInstanceLock(""), InstanceLockUnavailable);
}

}  // namespace
