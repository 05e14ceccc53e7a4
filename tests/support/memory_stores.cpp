/*
 * Replaces the settings store and the port enumeration with file-scope data. Settings live in a
 * map keyed by root and name, and ports live in a vector that ListPorts fills. Install clears the
 * data before installing, and uninstall removes the hook before clearing, so each test starts
 * empty.
 */
#include "support/memory_stores.h"

#include <map>
#include <string>
#include <utility>

#include "settings/settings.h"

namespace {

std::map<std::pair<uint8_t, std::string>, std::string> storedValues;
std::vector<PortCandidate> listedPorts;

std::string ReadStored(const char* name, uint8_t root) {
  auto it = storedValues.find({root, name});
  // A name that was never written reads as the empty string.
  return it != storedValues.end() ? it->second : "";
}

void WriteStored(const char* name, const char* value, uint8_t root) {
  storedValues[{root, name}] = value;
}

const SettingsStore MemoryStore = {ReadStored, WriteStored};

bool ListedPorts(std::vector<PortCandidate>* out) {
  *out = listedPorts;
  // This listing never fails.
  return true;
}

}  // namespace

void InstallMemorySettings() {
  storedValues.clear();
  InstallSettingsStore(&MemoryStore);
}

void UninstallMemorySettings() {
  InstallSettingsStore(nullptr);
  storedValues.clear();
}

void InstallListedPorts() {
  listedPorts.clear();
  InstallPortEnumeration(ListedPorts);
}

void UninstallListedPorts() {
  InstallPortEnumeration(nullptr);
  listedPorts.clear();
}

void ListPorts(std::vector<PortCandidate> ports) { listedPorts = std::move(ports); }

void Remember(uint8_t root, const char* value) { WriteSetting("com", value, root); }

std::string Remembered(uint8_t root) { return ReadSetting("com", root); }
