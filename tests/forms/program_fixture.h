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
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#endif

#include <optional>
#include <string>

#include "support/forms_fixture.h"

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
    char folder[] = "/tmp/tarvik-forms-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    runtime_ = folder;
    if (const char* old = getenv("XDG_RUNTIME_DIR")) oldRuntime_ = old;
    setenv("XDG_RUNTIME_DIR", folder, 1);
#endif
  }
  void TearDown() override {
    FormsTest::TearDown();
#ifndef _WIN32
    if (oldRuntime_)
      setenv("XDG_RUNTIME_DIR", oldRuntime_->c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
    std::error_code ignored;
    std::filesystem::remove_all(runtime_, ignored);
#endif
  }

  OtherInstance otherInstance() {
#ifdef _WIN32
    return OtherInstance();
#else
    return OtherInstance(runtime_);
#endif
  }

 private:
  std::string runtime_;
  std::optional<std::string> oldRuntime_;
};
