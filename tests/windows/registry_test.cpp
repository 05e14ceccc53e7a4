// The remembered port in the registry: the machine's key, and a user's own key where the
// machine's refused the write (a standard user); the user's value is read first, and goes
// once the machine's key takes the value again.
#include <gtest/gtest.h>
#include <windows.h>

#include "settings/settings.h"

namespace {

const char* const Key = "Software\\Ostrana\\Upgrade\\";

void SetValue(HKEY hive, const char* text) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(hive, Key, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, "com", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                 static_cast<DWORD>(strlen(text) + 1));
  RegCloseKey(key);
}

bool HasValue(HKEY hive) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(hive, Key, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  const bool has = RegQueryValueExA(key, "com", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return has;
}

void DeleteValue(HKEY hive) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(hive, Key, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  RegDeleteValueA(key, "com");
  RegCloseKey(key);
}

TEST(Registry, AUsersOwnValueComesFirstUntilTheMachinesKeyTakesTheValueAgain) {
  DeleteValue(HKEY_CURRENT_USER);
  SetValue(HKEY_LOCAL_MACHINE, "3");
  EXPECT_EQ(ReadSetting("com", UpgradeSettings), "3");
  SetValue(HKEY_CURRENT_USER, "7");  // written when the machine's key refused a write
  EXPECT_EQ(ReadSetting("com", UpgradeSettings), "7");
  WriteSetting("com", "5", UpgradeSettings);  // the machine's key takes it here
  EXPECT_EQ(ReadSetting("com", UpgradeSettings), "5");
  EXPECT_FALSE(HasValue(HKEY_CURRENT_USER));
  DeleteValue(HKEY_LOCAL_MACHINE);
  EXPECT_EQ(ReadSetting("com", UpgradeSettings), "");
}

}  // namespace
