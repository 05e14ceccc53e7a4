// Reading an Intel HEX file in a test, e.g. a simulator's dump.
#pragma once

#include "sim/intel_hex.h"

// Bytes by address. A file that is missing or not sound (see devsim::ParseIntelHex: bad
// checksums included) fails the test where it is read, with the reason, and gives no bytes.
devsim::HexBytes ReadIntelHex(const std::string& path);
