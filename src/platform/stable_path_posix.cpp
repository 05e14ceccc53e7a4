/*
 * Matches by device number: the given path must be a character device, and each link in the folder
 * is followed by stat and compared on st_rdev.
 */
#include "platform/stable_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <set>

std::string StableDevicePath(const std::string& devicePath, const std::string& folder) {
  struct stat device{};
  if (stat(devicePath.c_str(), &device) != 0 || !S_ISCHR(device.st_mode)) return "";
  DIR* d = opendir(folder.c_str());
  if (d == nullptr) return "";
  // A sorted set gives name order and leaves out hidden entries, . and ..
  std::set<std::string> names;
  while (const dirent* e = readdir(d))
    if (e->d_name[0] != '.') names.insert(e->d_name);
  closedir(d);
  for (const std::string& name : names) {
    const std::string link = folder + "/" + name;
    struct stat target{};
    if (stat(link.c_str(), &target) == 0 && S_ISCHR(target.st_mode) &&
        target.st_rdev == device.st_rdev)
      return link;
  }
  return "";
}
