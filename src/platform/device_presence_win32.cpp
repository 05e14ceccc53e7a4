// A COM port is present when the system has an MS-DOS device name for it (the name the port
// driver makes while the adapter is plugged in); another path when the file system knows it.
#include "platform/device_presence.h"

#include <windows.h>

#include <cstring>

bool DevicePresent(const char* path) {
  if (path == nullptr || *path == '\0') return false;
  const char* name = std::strncmp(path, "\\\\.\\", 4) == 0 ? path + 4 : path;
  if (std::strchr(name, '\\') == nullptr && std::strchr(name, '/') == nullptr) {
    char target[512];
    return QueryDosDeviceA(name, target, sizeof target) != 0;
  }
  return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}
