// The simulator's report of a session (its --report FILE), read strictly: a field that is
// missing or of another type makes the report unreadable, so that a test or a measurement
// never leaves a device out without saying so.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

struct DevsimReport {
  int64_t frames = 0;
  int64_t bytesToDevice = 0;
  int64_t bytesFromDevice = 0;
  int64_t physicalLimitUs = 0;  // the line's own time for the session's bytes
  int64_t sessionUs = 0;
};

// False, with the file and what is wrong in *error, when the report cannot be read.
bool ReadDevsimReport(const std::string& path, DevsimReport* out, std::string* error);

// A whole-number field of one of the simulator's JSON objects (a report, a transcript line);
// false with what is wrong in *error when it is missing or of another type.
bool IntegerField(const nlohmann::json& object, const char* key, int64_t* value, std::string* error);
