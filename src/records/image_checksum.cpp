/*
 * Computes the CRC-32 of each catalogue image once and keeps it under the address of the image's
 * data. ChosenImageChecksum then looks up the image of the last run. NoteImageChecksums must come
 * before any run.
 */
#include "records/image_checksum.h"

#include <array>
#include <cstdio>
#include <map>

#include "catalogue/catalogue.h"
#include "protocol/run.h"

namespace {

// Each image by its bytes' address: the catalogue's cells point into the build data, and
// a cell that shares another's data shares its checksum.
std::map<const uint8_t*, uint32_t> checksums;

// Entry n is byte n's remainder after eight shift-and-xor steps with the reflected polynomial
// 0xEDB88320.
std::array<uint32_t, 256> CrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

}  // namespace

uint32_t Crc32(const uint8_t* bytes, size_t count) {
  // Built on the first call. The all-ones start and final inversion give the standard check value:
  // "123456789" yields cbf43926.
  static const std::array<uint32_t, 256> table = CrcTable();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < count; ++i) c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void NoteImageChecksums() {
  checksums.clear();
  for (const auto& row : ImageCatalogue)
    for (const ImageSlot& s : row)
      if (s.image != nullptr && s.imageLength > 1 && checksums.count(s.image) == 0)
        checksums[s.image] = Crc32(s.image, static_cast<size_t>(s.imageLength));
}

std::string ChosenImageChecksum() {
  // Empty when no slot was chosen, or when the current image's data has no noted checksum.
  if (LastRunSlot < 0) return "";
  const auto found = checksums.find(CurrentImage.image);
  if (found == checksums.end()) return "";
  char text[16];
  // Zero-padded to eight lowercase digits, e.g. 0x1a2b becomes "00001a2b".
  std::snprintf(text, sizeof text, "%08x", found->second);
  return text;
}

void ResetImageChecksums() { checksums.clear(); }
