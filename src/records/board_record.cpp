#include "records/board_record.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "catalogue/identity.h"
#include "catalogue/version_listing.h"
#include "platform/shared_file.h"
#include "protocol/chip.h"
#include "protocol/decoder.h"
#include "protocol/run.h"
#include "records/image_checksum.h"

namespace {

// A writer waits this long for another to finish its line.
constexpr int LockTimeoutMs = 10'000;

constexpr const char* OwnColumns[] = {
    "start",     "duration", "port",  "device",     "usbSerial", "release", "program",
    "action",    "chip",     "chipName", "bootloader", "board",  "boardName", "slot",
    "imageCrc32", "frames",  "resends", "result",     "code"};

// The record being written: its file, its format and its tags.
struct RecordState {
  std::string path;
  bool csv = false;
  std::vector<RecordTag> tags;
};
RecordState record;

bool EndsWithCsv(const std::string& path) {
  if (path.size() < 4) return false;
  std::string end = path.substr(path.size() - 4);
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".csv";
}

bool ValidKey(const std::string& key) {
  if (key.empty()) return false;
  for (const char c : key)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  return true;
}

// The line's values by column (nulls where nothing is known), tags last.
nlohmann::ordered_json LineOf(const DeviceOutcome& o) {
  using nlohmann::json;
  nlohmann::ordered_json line;
  line["start"] = IsoUtc(o.startUnixMs);
  line["duration"] = std::round(o.durationSeconds * 1000) / 1000;  // milliseconds
  line["port"] = o.port;
  line["device"] = o.device;
  line["usbSerial"] = o.usbSerial.empty() ? json(nullptr) : json(o.usbSerial);
  line["release"] = DisplayIdentity();
  line["program"] = TARVIK_PROGRAM_VERSION;
  line["action"] = o.identifyOnly ? "identify" : "program";
  const bool known = o.deviceAnswered;
  const std::string name = known ? ChipName(DeviceInfo.chipCode) : "";
  line["chip"] = known ? json(ChipCodeText(DeviceInfo.chipCode)) : json(nullptr);
  line["chipName"] = name.empty() ? json(nullptr) : json(name);
  line["bootloader"] = known && VRecordSeen ? json(DeviceInfo.bootVersion) : json(nullptr);
  line["board"] = known ? json(DeviceInfo.boardId) : json(nullptr);
  line["boardName"] = known ? json(BoardName(DeviceInfo.boardId)) : json(nullptr);
  const std::string checksum = known ? ChosenImageChecksum() : "";
  line["slot"] = checksum.empty() ? json(nullptr) : json(LastRunSlot);  // a slot with an image
  line["imageCrc32"] = checksum.empty() ? json(nullptr) : json(checksum);
  line["frames"] = o.frames;
  line["resends"] = o.resends;
  line["result"] = o.resultText;
  line["code"] = o.code;
  for (const RecordTag& t : record.tags) line[t.key] = t.value;
  return line;
}

// A value as a CSV field; numbers as JSON writes them (whatever the locale).
std::string CsvField(const nlohmann::ordered_json& value) {
  if (value.is_null()) return "";
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

}  // namespace

bool ParseRecordTag(const std::string& text, RecordTag* out, std::string* error) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos) {
    *error = "not a tag: " + text + " (give KEY=VALUE, e.g. lot=L17)";
    return false;
  }
  RecordTag tag{text.substr(0, eq), text.substr(eq + 1)};
  if (!ValidKey(tag.key)) {
    *error = "not a tag key: \"" + tag.key + "\" (letters, digits, _ and -)";
    return false;
  }
  for (const char* own : OwnColumns)
    if (tag.key == own) {
      *error = "tag " + tag.key + " is a column of the record itself";
      return false;
    }
  *out = tag;
  return true;
}

std::vector<std::string> RecordColumns(const std::vector<RecordTag>& tags) {
  std::vector<std::string> columns(std::begin(OwnColumns), std::end(OwnColumns));
  for (const RecordTag& t : tags) columns.push_back(t.key);
  return columns;
}

std::string CsvLine(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::string& f = fields[i];
    const bool quoted = f.find_first_of(",\"\r\n") != std::string::npos ||
                        (!f.empty() && (std::isspace(static_cast<unsigned char>(f.front())) ||
                                        std::isspace(static_cast<unsigned char>(f.back()))));
    if (i > 0) line += ',';
    if (!quoted) {
      line += f;
      continue;
    }
    line += '"';
    for (const char c : f) line += c == '"' ? std::string("\"\"") : std::string(1, c);
    line += '"';
  }
  return line + "\n";
}

std::string IsoUtc(int64_t unixMs) {
  // Days since 1970 to a civil date (proleptic Gregorian calendar).
  int64_t days = unixMs >= 0 ? unixMs / 86'400'000 : (unixMs - 86'399'999) / 86'400'000;
  const int64_t msOfDay = unixMs - days * 86'400'000;
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t mp = (5 * dayOfYear + 2) / 153;
  const int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  char text[96];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%03lldZ",
                static_cast<long long>(year), static_cast<long long>(month),
                static_cast<long long>(day), static_cast<long long>(msOfDay / 3'600'000),
                static_cast<long long>(msOfDay / 60'000 % 60),
                static_cast<long long>(msOfDay / 1000 % 60),
                static_cast<long long>(msOfDay % 1000));
  return text;
}

int64_t UnixNowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

bool OpenRecord(const std::string& path, const std::vector<RecordTag>& tags, std::string* error) {
  ResetRecord();
  // A key given twice would make two columns of one name and keep one value.
  for (size_t i = 0; i < tags.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (tags[i].key == tags[j].key) {
        *error = "tag " + tags[i].key + " given twice";
        return false;
      }
  RecordState next{path, EndsWithCsv(path), tags};
  std::string firstLine;
  if (CheckSharedFile(path, LockTimeoutMs, &firstLine, error) != 0) return false;
  if (next.csv && !firstLine.empty()) {
    std::string header = CsvLine(RecordColumns(tags));
    header.pop_back();  // without its line end
    if (firstLine != header) {
      *error = path + " has other columns than this record (" + header +
               "): give the same tags, or another file";
      return false;
    }
  }
  record = next;
  return true;
}

bool Recording() { return !record.path.empty(); }

bool RecordDevice(const DeviceOutcome& outcome, std::string* error) {
  if (!Recording()) return true;
  const nlohmann::ordered_json line = LineOf(outcome);
  std::string text, header;
  if (record.csv) {
    std::vector<std::string> fields;
    for (const auto& [key, value] : line.items()) fields.push_back(CsvField(value));
    text = CsvLine(fields);
    header = CsvLine(RecordColumns(record.tags));
  } else {
    text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  }
  return AppendToSharedFile(record.path, header, text, LockTimeoutMs, error) == 0;
}

void ResetRecord() { record = RecordState{}; }
