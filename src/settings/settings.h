// The settings store: one string value "com" per window variant, the port chosen last.
// On Linux the values live in INI files under $XDG_CONFIG_HOME (QSettings, user scope), one
// file per window, and no other file is read; on Windows in the registry under
// HKEY_LOCAL_MACHINE\Software\<maker>\<window>\. A build without either (the engine's
// build without Qt) has no store: every value reads as empty. Tests install a store of
// their own.
#pragma once

#include <cstdint>
#include <string>

#include "settings/setting_number.h"  // the number rule the remembered port is read with

// Root 0 (and any value but 1 and 2): Korvex/Tarvik (Updater window); 1: Ostrana/Upgrade
// (Upgrade window); 2: Venkor/Loader (Loader window).
enum : uint8_t { UpdaterSettings = 0, UpgradeSettings = 1, LoaderSettings = 2 };

// The value's text; empty when the store or the value is missing, unreadable or not a
// plain string.
std::string ReadSetting(const char* name, uint8_t root);
// Stores the value; failures are not reported.
void WriteSetting(const char* name, const char* value, uint8_t root);

// Where the values are kept: the system's store (settings_qt.cpp, settings_win32.cpp,
// settings_none.cpp), or one installed in its place.
struct SettingsStore {
  std::string (*read)(const char* name, uint8_t root);
  void (*write)(const char* name, const char* value, uint8_t root);
};
std::string SystemReadSetting(const char* name, uint8_t root);
void SystemWriteSetting(const char* name, const char* value, uint8_t root);
// nullptr: the system's store again.
void InstallSettingsStore(const SettingsStore* store);
