// Reading Intel HEX: the simulator's --load, and the tests' reading of its dumps.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace devsim {

// Bytes by 32-bit address.
using HexBytes = std::map<uint32_t, uint8_t>;

// Reads the records of an Intel HEX text up to its end record: data (00), extended segment
// (02) and extended linear (04) addresses; start addresses (03, 05) are passed over. Lines
// may end in CR LF; blank lines are skipped. False, with the line and the reason in error,
// at the first line that is not a sound record (not hexadecimal, a length that does not
// match, a bad checksum, an unknown type) or when the end record is missing.
bool ParseIntelHex(const std::string& text, HexBytes* bytes, std::string* error);

// The same from a file; the error names the file.
bool ReadIntelHexFile(const std::string& path, HexBytes* bytes, std::string* error);

}  // namespace devsim
