// The record of a production line: one line per device, appended to a file that other tools
// (one per port, or the window beside them) append to at the same time. CSV when the file's
// name ends in ".csv" (a header line on a new file), JSON Lines otherwise. Each line is
// written under the file's lock and is on disk before the next device starts, so lines
// never interleave and a kill loses nothing that had ended.
//
// The columns, in order: start (UTC, ISO 8601), duration (seconds), port, device, usbSerial,
// release, program, action (program or identify), chip, chipName, bootloader, board,
// boardName, slot, imageCrc32, frames, resends, result (the system's result text), code
// (the exit code of the outcome), then one column per tag. What is not known (no device
// answered, no image for its chip) stays empty in CSV and null in JSON.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RecordTag {
  std::string key;
  std::string value;
};

// What the front end saw of one device; the rest of its line comes from the engine's state
// after the run (the device's identification, the image the run chose).
struct DeviceOutcome {
  int64_t startUnixMs = 0;  // when the device answered, or the search began when none did
  double durationSeconds = 0;
  std::string port;    // as the user named it
  std::string device;  // its path
  std::string usbSerial;
  bool identifyOnly = false;
  bool deviceAnswered = false;
  int frames = 0;
  int resends = 0;
  std::string resultText;
  int code = 0;
};

// KEY=VALUE; a key is letters, digits, '_' and '-', and no column of the record's own.
// False with the reason.
bool ParseRecordTag(const std::string& text, RecordTag* out, std::string* error);

// Records from now on into path, with these tags. Checks first that the file can be opened
// and locked, and that a CSV file that has lines already has this record's columns. False
// with the reason (nothing is recorded then).
bool OpenRecord(const std::string& path, const std::vector<RecordTag>& tags, std::string* error);
bool Recording();
// Appends the device's line. False with the reason: the line is lost, the run goes on.
bool RecordDevice(const DeviceOutcome& outcome, std::string* error);
// Recording ends; as at program start.
void ResetRecord();

// The parts of a line, for tests and for the front ends' own use.
std::vector<std::string> RecordColumns(const std::vector<RecordTag>& tags);
// One CSV line, ended by "\n": fields quoted where they hold a comma, a quote, a line end
// or leading or trailing blanks.
std::string CsvLine(const std::vector<std::string>& fields);
// "2024-05-02T07:41:09.125Z".
std::string IsoUtc(int64_t unixMs);
// The wall clock now, milliseconds since 1970 (UTC).
int64_t UnixNowMs();
