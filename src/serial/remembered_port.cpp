/*
 * Reads a window's remembered port from its "com" setting at creation, and writes the current port
 * back at close.
 */
#include "serial/remembered_port.h"

#include "serial/channel.h"
#include "settings/settings.h"

void LoadRememberedPort(uint8_t root) {
  const std::string text = ReadSetting("com", root);
  // Empty text gives port 0; otherwise only the number's low 16 bits are kept, so "65537" selects
  // port 1.
  UsePort(text.empty() ? 0 : static_cast<int16_t>(SettingNumber(text)));
}

bool LoadRememberedPortLoader() {
  const std::string text = ReadSetting("com", LoaderSettings);
  if (text.empty()) {
    CurrentPort = 0;
    OpenedPort = -1;
  } else {
    const int32_t n = SettingNumber(text);
    CurrentPort = static_cast<int16_t>(n);
    // The addition is done unsigned, so a stored -1 wraps to OpenedPort 0 instead of overflowing,
    // and the function returns true.
    OpenedPort = static_cast<int16_t>(static_cast<uint32_t>(n) + 1u);
  }
  return OpenedPort >= 0;
}

void CloseAndRememberPort(uint8_t root) {
  if (CurrentPort == OpenedPort) ClosePort(CurrentPort);
  WriteSetting("com", std::to_string(CurrentPort).c_str(), root);
}
