// The checksum of a built-in image, for the record of a board: CRC-32 (the IEEE polynomial,
// as zlib and `crc32` compute it) of the image's bytes as the release holds them. A run
// writes its jump over an image's first bytes in place, so the checksums are taken once,
// before the first run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

uint32_t Crc32(const uint8_t* bytes, size_t count);

// Takes the checksum of every image in the catalogue; once it is filled, before any run.
void NoteImageChecksums();
// The checksum of the image the last run chose, as 8 hexadecimal digits; empty when the run
// chose none (or NoteImageChecksums was not called).
std::string ChosenImageChecksum();
// No checksums taken, as at program start.
void ResetImageChecksums();
