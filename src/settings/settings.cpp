/*
 * Sends each setting read and write to the installed store, or to the system's store when none is
 * installed.
 */
#include "settings/settings.h"

namespace {
const SettingsStore* installedStore = nullptr;  // null: the system's store
}  // namespace

void InstallSettingsStore(const SettingsStore* store) { installedStore = store; }

std::string ReadSetting(const char* name, uint8_t root) {
  // The read and write function pointers of an installed store are called without a null check.
  return installedStore != nullptr ? installedStore->read(name, root) : SystemReadSetting(name, root);
}

void WriteSetting(const char* name, const char* value, uint8_t root) {
  if (installedStore != nullptr)
    installedStore->write(name, value, root);
  else
    SystemWriteSetting(name, value, root);
}
