// A folder of the test's own in the temp folder, made fresh and removed with everything in
// it at the end of its scope.
#pragma once

#include <string>

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // Empty when the folder could not be made.
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // A folder inside, made now (with any missing parents) and closed to others as the
  // scratch folder itself is; its path.
  std::string folder(const std::string& name) const;

 private:
  std::string path_;
};
