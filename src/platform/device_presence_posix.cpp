// A device is present when its path (a link followed) is a character device.
#include "platform/device_presence.h"

#include <sys/stat.h>

bool DevicePresent(const char* path) {
  struct stat st{};
  return path != nullptr && stat(path, &st) == 0 && S_ISCHR(st.st_mode);
}
