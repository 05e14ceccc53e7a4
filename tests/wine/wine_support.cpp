/*
 * Reads the Wine setup from the environment, starts programs under the Wine loader with the prefix
 * and no debug output, and links COM names in the prefix's dosdevices folder to a pty or file.
 */
#include "wine/wine_support.h"

#include <unistd.h>

#include <cstdlib>

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::vector<std::string> WineSetup::environment() const {
  return {"WINEDEBUG=-all", "WINEPREFIX=" + prefix};
}

bool WineSetup::start(ChildProcess& p, const std::string& program,
                      const std::vector<std::string>& args) const {
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  return p.start(wine, all, environment());
}

WineSetup WineFromEnvironment() {
  return {EnvironmentValue("TARVIK_WINDOWS_CLI"), EnvironmentValue("TARVIK_WINE"),
          EnvironmentValue("WINEPREFIX")};
}

std::string LinkComPort(const std::string& prefix, int port, const std::string& target) {
  const std::string link = prefix + "/dosdevices/com" + std::to_string(port);
  // Drops any earlier link of that name first, since symlink fails when the path already exists.
  unlink(link.c_str());
  return symlink(target.c_str(), link.c_str()) == 0 ? link : std::string();
}
