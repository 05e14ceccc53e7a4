// An environment variable set or unset for a scope, and given back as it was at its end.
#pragma once

#include <optional>
#include <string>
#include <utility>

class ScopedEnv {
 public:
  // value nullptr: the variable is unset for the scope.
  ScopedEnv(std::string name, const char* value);
  ScopedEnv(std::string name, const std::string& value) : ScopedEnv(std::move(name), value.c_str()) {}
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> before_;  // nullopt: it was not set
};
