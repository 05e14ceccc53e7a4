/*
 * Parses Intel HEX text into a map of bytes by 32-bit address. RecordBytes turns one line into its
 * raw bytes after checking the digits, the length and the checksum. ParseIntelHex walks the lines,
 * keeps the base set by the latest extended address record, and stores each data byte at base plus
 * offset; a later byte for the same address replaces an earlier one. ReadIntelHexFile reads the
 * whole file into a string and puts the path in front of any error.
 */
#include "sim/intel_hex.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace devsim {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// The bytes of one record line: count, address (2), type, data, checksum. Empty with the
// reason when the line is no sound record.
std::vector<uint8_t> RecordBytes(const std::string& line, std::string* why) {
  // line is never empty here, as ParseIntelHex skips blank lines before calling.
  if (line[0] != ':') {
    *why = "not an Intel HEX record (no ':' at the start)";
    return {};
  }
  std::vector<uint8_t> bytes;
  for (size_t i = 1; i + 1 < line.size(); i += 2) {
    const int high = HexDigit(line[i]), low = HexDigit(line[i + 1]);
    if (high < 0 || low < 0) {
      *why = "not an Intel HEX record (a character that is not a hexadecimal digit)";
      return {};
    }
    bytes.push_back(static_cast<uint8_t>(high * 16 + low));
  }
  // A colon followed by whole pairs gives an odd size. The five fixed bytes are the count, two
  // address bytes, the type and the checksum, so ':00000001FF' is 11 characters, 5 bytes and count
  // 0.
  if (line.size() % 2 == 0 || bytes.size() < 5 || bytes.size() != 5u + bytes[0]) {
    *why = "the record's length does not match its byte count";
    return {};
  }
  unsigned sum = 0;
  for (uint8_t b : bytes) sum += b;
  if ((sum & 0xFF) != 0) {
    // wanted is the checksum that the other bytes call for, shown next to the one found.
    const unsigned wanted = (0x100 - ((sum - bytes.back()) & 0xFF)) & 0xFF;
    *why = "bad checksum " + Hex(bytes.back(), 2) + ", the record's bytes give " + Hex(wanted, 2);
    return {};
  }
  return bytes;
}

}  // namespace

bool ParseIntelHex(const std::string& text, HexBytes* bytes, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  uint32_t base = 0;  // from the last extended address record
  for (int number = 1; std::getline(lines, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::string why;
    const std::vector<uint8_t> record = RecordBytes(line, &why);
    const auto fail = [&](const std::string& reason) {
      *error = "line " + std::to_string(number) + ": " + reason;
      return false;
    };
    if (record.empty()) return fail(why);
    const uint32_t offset = static_cast<uint32_t>(record[1] << 8 | record[2]);
    const uint8_t type = record[3];
    const uint8_t* data = &record[4];
    const size_t count = record[0];
    switch (type) {
      case 0x00:
        for (size_t i = 0; i < count; ++i) (*bytes)[base + offset + static_cast<uint32_t>(i)] = data[i];
        break;
      case 0x01:
        // Lines after the end record are never read, however they look.
        return true;
      case 0x02:
      case 0x04:
        if (count != 2) return fail("an extended address record whose length is not 2");
        // Type 02 shifts by 4 and type 04 by 16: 04 with 00 F0 makes base 0xF00000, and 02 with 10
        // 00 makes 0x10000.
        base = static_cast<uint32_t>(data[0] << 8 | data[1]) << (type == 0x02 ? 4 : 16);
        break;
      case 0x03:
      case 0x05:
        break;
      default:
        return fail("unknown record type " + Hex(type, 2));
    }
  }
  *error = "no end record: the file stops short";
  return false;
}

bool ReadIntelHexFile(const std::string& path, HexBytes* bytes, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *error = "cannot read " + path;
    return false;
  }
  std::stringstream text;
  text << file.rdbuf();
  if (ParseIntelHex(text.str(), bytes, error)) return true;
  *error = path + ": " + *error;
  return false;
}

}  // namespace devsim
