/*
 * Reads the simulator's JSON report strictly. The file is parsed without exceptions, and each
 * required field is taken by IntegerField, whose message replaces the default reason.
 */
#include "support/devsim_report.h"

#include <fstream>

bool IntegerField(const nlohmann::json& object, const char* key, int64_t* value, std::string* error) {
  const auto field = object.find(key);
  if (field != object.end() && field->is_number_integer()) {
    *value = field->get<int64_t>();
    return true;
  }
  *error = std::string(field == object.end() ? "no field \"" : "not a whole number: \"") + key + "\"";
  return false;
}

bool ReadDevsimReport(const std::string& path, DevsimReport* out, std::string* error) {
  std::ifstream file(path);
  std::string why = file.is_open() ? "not a JSON object" : "cannot be read";
  // A parse error gives a discarded value, which is not an object, so the reason preset above
  // stands.
  const nlohmann::json report = nlohmann::json::parse(file, nullptr, false);
  DevsimReport r;
  // The && chain stops at the first bad field and leaves its message in why. out is written only
  // when all five fields are read.
  const bool ok = report.is_object() && IntegerField(report, "frames", &r.frames, &why) &&
                  IntegerField(report, "bytesToDevice", &r.bytesToDevice, &why) &&
                  IntegerField(report, "bytesFromDevice", &r.bytesFromDevice, &why) &&
                  IntegerField(report, "physicalLimitUs", &r.physicalLimitUs, &why) &&
                  IntegerField(report, "sessionUs", &r.sessionUs, &why);
  if (!ok) {
    *error = "the simulator's report " + path + ": " + why;
    return false;
  }
  *out = r;
  return true;
}
