// The port a window remembers: the channel's selected port read from the window's setting
// at its creation, and written back at its close.
#pragma once

#include <cstdint>

// Remembered port at window creation. Updater and Upgrade: CurrentPort from "com" (0 when
// empty), OpenedPort = CurrentPort - 1.
void LoadRememberedPort(uint8_t root);
// Loader: CurrentPort from "com" and OpenedPort = that number + 1, or 0 and -1 when empty.
// Returns false when OpenedPort is negative (the window asks for a new port).
bool LoadRememberedPortLoader();
// At window close: closes the port when CurrentPort equals OpenedPort, then writes "com".
void CloseAndRememberPort(uint8_t root);
