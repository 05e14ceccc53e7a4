// The program as its entry point runs it (RunProgram), over the recording kit: its instance
// lock in a runtime folder of the test's own, so that no other instance on the machine (a
// real one, another test) shares it, and a stand-in for another instance that holds it.
#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <memory>
#include <string>

#include "support/forms_fixture.h"
#ifndef _WIN32
#include "support/scoped_env.h"
#include "support/scratch_dir.h"
#endif

// The lock's name, as the program takes it.
constexpr char LockName[] = "TARVIK.MUTEX";

// Another instance's hold on the lock, for as long as it lives.
class OtherInstance {
 public:
#ifdef _WIN32
  OtherInstance() : mutex_(CreateMutexA(nullptr, TRUE, LockName)) {}
  ~OtherInstance() {
    if (mutex_ != nullptr) CloseHandle(mutex_);
  }
  bool holds() const { return mutex_ != nullptr; }

 private:
  HANDLE mutex_;
#else
  // A second open of the lock file locks apart from the program's, as another process would.
  explicit OtherInstance(const std::string& folder)
      : fd_(open((folder + "/" + LockName + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    holds_ = fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  ~OtherInstance() {
    if (fd_ >= 0) close(fd_);
  }
  bool holds() const { return holds_; }

 private:
  int fd_;
  bool holds_;
#endif
};

// The program's lock in a runtime folder of the test's own, so that no other instance on the
// machine (a real one, another test) shares it.
class ProgramTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
#ifndef _WIN32
    runtime_ = std::make_unique<ScratchDir>();
    ASSERT_FALSE(runtime_->path().empty());
    runtimeEnv_ = std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", runtime_->path());
#endif
  }
  void TearDown() override {
    FormsTest::TearDown();
#ifndef _WIN32
    runtimeEnv_.reset();
    runtime_.reset();
#endif
  }

  OtherInstance otherInstance() {
#ifdef _WIN32
    return OtherInstance();
#else
    return OtherInstance(runtime_->path());
#endif
  }

 private:
#ifndef _WIN32
  std::unique_ptr<ScratchDir> runtime_;  // a fresh one for each start within a test
  std::unique_ptr<ScopedEnv> runtimeEnv_;
#endif
};
