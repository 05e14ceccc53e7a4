/*
 * The constructor makes a uniquely named folder under the system temp folder with mkdtemp, and the
 * destructor removes it with everything inside. Filesystem errors are ignored: when the folder
 * cannot be made, path_ stays empty.
 */
#include "support/scratch_dir.h"

#include <stdlib.h>

#include <filesystem>

ScratchDir::ScratchDir() {
  std::error_code ignored;
  std::string pattern = (std::filesystem::temp_directory_path(ignored) / "tarvik-test.XXXXXX").string();
  // mkdtemp replaces the six X's in place and creates the folder with owner-only access.
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::folder(const std::string& name) const {
  if (path_.empty()) return {};  // no scratch folder: never a folder at the root
  std::error_code ignored;
  std::filesystem::create_directories(file(name), ignored);
  // owner_all matches the access that mkdtemp gave the scratch folder.
  std::filesystem::permissions(file(name), std::filesystem::perms::owner_all, ignored);
  return file(name);
}
