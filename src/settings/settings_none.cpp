// A build without a settings store (no Qt on Linux): nothing is remembered.
#include "settings/settings.h"

std::string SystemReadSetting(const char*, uint8_t) { return ""; }

void SystemWriteSetting(const char*, const char*, uint8_t) {}
