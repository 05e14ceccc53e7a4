/*
 * Turns a DeviceMemory into Intel HEX text or a flat binary file, and reads an Intel HEX file back
 * into memory. HexWriter gathers bytes into data records of at most 16 bytes. Before the first
 * record whose upper 16 address bits differ from the last ones emitted, it puts an extended linear
 * address record, and finish appends the end record. IntelHexText feeds it flash bytes by offset,
 * then EEPROM cells at HexEepromBase plus the cell number.
 */
#include "sim/dump.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "sim/intel_hex.h"

namespace devsim {

namespace {

constexpr size_t MaxRecordBytes = 16;

class HexWriter {
 public:
  // Adds one byte at a 32-bit address; consecutive bytes join one record.
  void add(uint32_t address, uint8_t value) {
    // A byte joins the open record only if it directly follows it, the record has room, and the
    // byte does not start a new 64 KiB block. A byte at 0x10000 after one at 0xFFFF therefore
    // closes the record, and an 04 record with upper 0x0001 goes before it.
    const bool continues = !record_.empty() && address == recordStart_ + record_.size() &&
                           record_.size() < MaxRecordBytes && (address & 0xFFFF) != 0;
    if (!continues) {
      flush();
      const uint16_t upper = static_cast<uint16_t>(address >> 16);
      // upper_ starts at 0, so a dump that stays below 64 KiB has no 04 record; the first EEPROM
      // byte at 0xF00000 brings one with payload 00 F0.
      if (upper != upper_) {
        const uint8_t payload[] = {static_cast<uint8_t>(upper >> 8), static_cast<uint8_t>(upper)};
        line(0, 0x04, payload, 2);
        upper_ = upper;
      }
      recordStart_ = address;
    }
    record_.push_back(value);
  }

  std::string finish() {
    flush();
    line(0, 0x01, nullptr, 0);
    return text_;
  }

 private:
  void flush() {
    if (record_.empty()) return;
    line(static_cast<uint16_t>(recordStart_ & 0xFFFF), 0x00, record_.data(), record_.size());
    record_.clear();
  }

  void line(uint16_t offset, uint8_t type, const uint8_t* data, size_t n) {
    char buf[8];
    // The checksum byte makes count, both offset bytes, type, data and itself sum to 0 modulo 256.
    // The end record's other bytes sum to 1, so it ends in FF.
    unsigned sum = static_cast<unsigned>(n) + (offset >> 8) + (offset & 0xFF) + type;
    std::snprintf(buf, sizeof buf, ":%02X", static_cast<unsigned>(n));
    text_ += buf;
    std::snprintf(buf, sizeof buf, "%04X%02X", offset, type);
    text_ += buf;
    for (size_t i = 0; i < n; ++i) {
      std::snprintf(buf, sizeof buf, "%02X", data[i]);
      text_ += buf;
      sum += data[i];
    }
    std::snprintf(buf, sizeof buf, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
    text_ += buf;
  }

  std::string text_;
  uint16_t upper_ = 0;
  uint32_t recordStart_ = 0;
  std::vector<uint8_t> record_;
};

bool WriteFile(const std::string& path, const void* data, size_t n) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data, 1, n, f) == n;
  // fclose is checked as well, since buffered data reaches the file only then.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

std::string IntelHexText(const DeviceMemory& memory) {
  HexWriter hex;
  for (uint32_t offset = 0; offset < memory.flashEnd(); ++offset) {
    if (std::optional<uint8_t> b = memory.flashByte(offset)) hex.add(offset, *b);
  }
  // The counter is unsigned because a uint8_t one could never reach 256, and the loop would not
  // end.
  for (unsigned a = 0; a < 256; ++a) {
    if (std::optional<uint8_t> b = memory.eepromByte(static_cast<uint8_t>(a))) {
      hex.add(HexEepromBase + a, *b);
    }
  }
  return hex.finish();
}

bool WriteIntelHex(const DeviceMemory& memory, const std::string& path) {
  const std::string text = IntelHexText(memory);
  return WriteFile(path, text.data(), text.size());
}

bool WriteFlatBinary(const DeviceMemory& memory, const std::string& path) {
  const std::vector<uint8_t>& image = memory.flashImage();
  return WriteFile(path, image.data(), image.size());
}

bool ReadIntelHex(const std::string& path, DeviceMemory* memory, std::string* error) {
  HexBytes bytes;
  if (!ReadIntelHexFile(path, &bytes, error)) return false;
  // HexBytes is ordered by address, so flash bytes are stored before EEPROM ones. The bytes before
  // an out-of-range one are already in memory when false is returned.
  for (const auto& [address, value] : bytes) {
    if (address < HexEepromBase) {
      memory->writeFlash(address, &value, 1);
    } else if (address - HexEepromBase < 256) {
      memory->writeEeprom(static_cast<uint8_t>(address - HexEepromBase), value);
    } else {
      char where[64];
      std::snprintf(where, sizeof where, ": a byte at 0x%X, past the EEPROM's 256 cells", address);
      *error = path + where;
      return false;
    }
  }
  return true;
}

}  // namespace devsim
