// The Windows build under Wine, as tools/test-windows names it: the headless tool's .exe,
// Wine and its prefix (TARVIK_WINDOWS_CLI, TARVIK_WINE, WINEPREFIX); programs started under
// that Wine; COM ports that are links in the prefix's dosdevices folder.
#pragma once

#include <string>
#include <vector>

#include "support/child_process.h"

// A variable of the test's environment; empty when unset.
std::string EnvironmentValue(const char* name);

struct WineSetup {
  std::string tool;    // the headless tool, <release>-cli.exe
  std::string wine;    // the loader, e.g. /usr/lib/wine/wine64
  std::string prefix;  // WINEPREFIX

  // Whether tools/test-windows named all three; the tests skip otherwise.
  bool complete() const { return !tool.empty() && !wine.empty() && !prefix.empty(); }
  // The environment of a program under this Wine: its prefix, and no debug output.
  std::vector<std::string> environment() const;
  // Starts a Windows program (an .exe, or one of Wine's own such as msiexec or reg).
  bool start(ChildProcess& p, const std::string& program, const std::vector<std::string>& args) const;
};

WineSetup WineFromEnvironment();

// Links COM<port> of the prefix to target (a pty, a file), replacing an earlier link of that
// name: the link's path, or empty when it could not be made. The caller removes it.
std::string LinkComPort(const std::string& prefix, int port, const std::string& target);
