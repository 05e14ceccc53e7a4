/*
 * The constructor saves the variable's value, if it has one, and then sets it with overwrite or
 * unsets it; the destructor puts back the saved value or unsets the variable.
 */
#include "support/scoped_env.h"

#include <stdlib.h>

ScopedEnv::ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
  // An empty value is kept as an empty string, which is different from nullopt (not set).
  if (const char* before = getenv(name_.c_str())) before_ = before;
  if (value != nullptr)
    setenv(name_.c_str(), value, 1);
  else
    unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
  if (before_)
    setenv(name_.c_str(), before_->c_str(), 1);
  else
    unsetenv(name_.c_str());
}
