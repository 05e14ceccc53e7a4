// The system's stores kept in the test instead: the remembered ports (settings, in memory)
// and the ports present (a listing the test gives). Each is installed empty and stays until
// it is taken back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "serial/port_discovery.h"

// Settings in memory, none remembered yet; uninstalled: the system's store again.
void InstallMemorySettings();
void UninstallMemorySettings();
// The remembered port of a settings root in the installed store, before a window reads it or
// after it wrote it.
void Remember(uint8_t root, const char* value);
std::string Remembered(uint8_t root);

// A port listing of the test's own, empty until ListPorts; undone: the system's listing.
void InstallListedPorts();
void UninstallListedPorts();
// The ports the next listing finds (port name, friendly name, ...).
void ListPorts(std::vector<PortCandidate> ports);
