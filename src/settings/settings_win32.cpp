// The settings store in the Windows registry: one key per window variant under
// HKEY_LOCAL_MACHINE, string values.
//
// The programs run as the invoker (their manifest says so), which also turns off the
// registry's redirection of a standard user's writes to HKEY_LOCAL_MACHINE. Such a user
// could not keep a port at all; so where the machine's key refuses the write, the value goes
// to the same key under HKEY_CURRENT_USER, and a user's own value is read before the
// machine's.
#include "settings/settings.h"

#include <windows.h>

namespace {

const char* KeyOf(uint8_t root) {
  switch (root) {
    case UpgradeSettings: return "Software\\Ostrana\\Upgrade\\";
    case LoaderSettings: return "Software\\Venkor\\Loader\\";
    default: return "Software\\Korvex\\Tarvik\\";
  }
}

// The value's text under one hive; false when the key or the value is missing or not a
// string.
bool Read(HKEY hive, const char* name, uint8_t root, std::string* text) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(hive, KeyOf(root), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  bool found = false;
  DWORD type = 0;
  DWORD size = 0;
  // Only a string counts; a value of another type reads as missing.
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ) && size > 0 && size < 4096) {
    std::string value(size, '\0');
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()),
                         &size) == ERROR_SUCCESS) {
      value.resize(size);
      while (!value.empty() && value.back() == '\0') value.pop_back();
      *text = value;
      found = true;
    }
  }
  RegCloseKey(key);
  return found;
}

bool Write(HKEY hive, const char* name, const std::string& text, uint8_t root) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(hive, KeyOf(root), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  const bool written = RegSetValueExA(key, name, 0, REG_SZ,
                                      reinterpret_cast<const BYTE*>(text.c_str()),
                                      static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
  RegCloseKey(key);
  return written;
}

// A user's own value, once the machine's key has taken the value again: it would hide it.
void ForgetUsersValue(const char* name, uint8_t root) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, KeyOf(root), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
    return;
  RegDeleteValueA(key, name);
  RegCloseKey(key);
}

}  // namespace

std::string SystemReadSetting(const char* name, uint8_t root) {
  std::string text;
  if (Read(HKEY_CURRENT_USER, name, root, &text)) return text;
  if (Read(HKEY_LOCAL_MACHINE, name, root, &text)) return text;
  return "";
}

void SystemWriteSetting(const char* name, const char* value, uint8_t root) {
  const std::string text = value != nullptr ? value : "";
  if (Write(HKEY_LOCAL_MACHINE, name, text, root)) {
    ForgetUsersValue(name, root);
    return;
  }
  Write(HKEY_CURRENT_USER, name, text, root);
}
