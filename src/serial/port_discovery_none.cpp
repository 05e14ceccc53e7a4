// A build without a system enumeration (no Qt on Linux): the system lists no ports, so a
// listing is empty unless one is installed.
#include "serial/port_discovery.h"

bool SystemPortEnumeration(std::vector<PortCandidate>*) { return false; }
