/*
 * Builds one line per device from the front end's DeviceOutcome and the engine's state after the
 * run, and appends it to a shared file as CSV or JSON Lines. OpenRecord checks the tags and, for a
 * CSV file that already has lines, its header. It then stores path, format and tags in `record`;
 * until that succeeds, RecordDevice writes nothing. LineOf builds an ordered JSON object whose key
 * order is the column order. That one object feeds both the JSON line and the CSV fields.
 */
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

// The record's own columns, in line order. LineOf must set its keys in this same order, because a
// CSV row is read off the JSON object's key order. ParseRecordTag rejects tags named like any of
// these.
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

// Case-insensitive, so "Log.CSV" counts as CSV. Names shorter than four characters never do.
bool EndsWithCsv(const std::string& path) {
  if (path.size() < 4) return false;
  std::string end = path.substr(path.size() - 4);
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".csv";
}

// An empty key fails. For example, "lot-2" and "lot_2" pass, while "lot 2" and "lot.2" fail.
bool ValidKey(const std::string& key) {
  if (key.empty()) return false;
  for (const char c : key)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  return true;
}

// The line's values by column (nulls where nothing is known), tags last.
nlohmann::ordered_json LineOf(const DeviceOutcome& o) {
  using nlohmann::json;
  // ordered_json keeps insertion order, so items() later yields the own columns first and the tags
  // after.
  nlohmann::ordered_json line;
  line["start"] = IsoUtc(o.startUnixMs);
  // Rounds to whole milliseconds: 1.23456 s gives 1234.56, rounded to 1235, divided by 1000 to
  // 1.235.
  line["duration"] = std::round(o.durationSeconds * 1000) / 1000;  // milliseconds
  line["port"] = o.port;
  line["device"] = o.device;
  line["usbSerial"] = o.usbSerial.empty() ? json(nullptr) : json(o.usbSerial);
  line["release"] = DisplayIdentity();
  line["program"] = TARVIK_PROGRAM_VERSION;
  line["action"] = o.identifyOnly ? "identify" : "program";
  // Every field taken from DeviceInfo stays null unless this outcome says a device answered.
  const bool known = o.deviceAnswered;
  const std::string name = known ? ChipName(DeviceInfo.chipCode) : "";
  line["chip"] = known ? json(ChipCodeText(DeviceInfo.chipCode)) : json(nullptr);
  line["chipName"] = name.empty() ? json(nullptr) : json(name);
  line["bootloader"] = known && VRecordSeen ? json(DeviceInfo.bootVersion) : json(nullptr);
  line["board"] = known ? json(DeviceInfo.boardId) : json(nullptr);
  line["boardName"] = known ? json(BoardName(DeviceInfo.boardId)) : json(nullptr);
  const std::string checksum = known ? ChosenImageChecksum() : "";
  // slot and imageCrc32 are null together. ChosenImageChecksum is empty when no slot was chosen or
  // the image has no noted checksum.
  line["slot"] = checksum.empty() ? json(nullptr) : json(LastRunSlot);  // a slot with an image
  line["imageCrc32"] = checksum.empty() ? json(nullptr) : json(checksum);
  line["frames"] = o.frames;
  line["resends"] = o.resends;
  line["result"] = o.resultText;
  line["code"] = o.code;
  // A tag named like an own column would overwrite that value in place rather than add a column;
  // ParseRecordTag refuses such keys.
  for (const RecordTag& t : record.tags) line[t.key] = t.value;
  return line;
}

// A value as a CSV field; numbers as JSON writes them (whatever the locale).
std::string CsvField(const nlohmann::ordered_json& value) {
  // Null becomes an empty field, and strings go in raw for CsvLine to quote. Numbers and booleans
  // are written as JSON writes them, e.g. 1.235 becomes "1.235" and true becomes "true".
  if (value.is_null()) return "";
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

}  // namespace

// Splits at the first '=', so "a=b=c" gives key "a" and value "b=c". An empty value is accepted.
// out is written only on success, error only on failure.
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

// A field is quoted when it holds a comma, quote, CR or LF, or has whitespace at either end. Inner
// quotes are doubled: say "hi" becomes "say ""hi""", wrapped in quotes. An empty field stays empty
// and unquoted.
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

// floor<days> keeps the time of day non-negative before 1970. For example, 1500 gives
// "1970-01-01T00:00:01.500Z", and -1 gives "1969-12-31T23:59:59.999Z".
std::string IsoUtc(int64_t unixMs) {
  using namespace std::chrono;
  const sys_time<milliseconds> time{milliseconds{unixMs}};
  const sys_days day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss<milliseconds> clock{time - day};
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
                static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()),
                static_cast<int>(clock.subseconds().count()));
  return text;
}

int64_t UnixNowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

bool OpenRecord(const std::string& path, const std::vector<RecordTag>& tags, std::string* error) {
  // Cleared first, so on any failure below no record is active.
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
  // A nonzero result ends here with the reason in error. firstLine receives the file's first line
  // for the header check below.
  if (CheckSharedFile(path, LockTimeoutMs, &firstLine, error) != 0) return false;
  // JSON Lines files and CSV files without lines skip the header check.
  if (next.csv && !firstLine.empty()) {
    std::string header = CsvLine(RecordColumns(tags));
    // CsvLine ends its line with "\n"; firstLine is compared without it.
    header.pop_back();  // without its line end
    if (firstLine != header) {
      *error = path + " has other columns than this record (" + header +
               "): give the same tags, or another file";
      return false;
    }
  }
  // record is replaced only after every check has passed.
  record = next;
  return true;
}

bool Recording() { return !record.path.empty(); }

// Returns true and writes nothing when no record is open. For CSV, the header line is handed over
// with every line.
bool RecordDevice(const DeviceOutcome& outcome, std::string* error) {
  if (!Recording()) return true;
  const nlohmann::ordered_json line = LineOf(outcome);
  std::string text, header;
  if (record.csv) {
    std::vector<std::string> fields;
    // Field order follows the object's keys: OwnColumns order, then tags in their given order.
    // That is the same order RecordColumns gives the header.
    for (const auto& [key, value] : line.items()) fields.push_back(CsvField(value));
    text = CsvLine(fields);
    header = CsvLine(RecordColumns(record.tags));
  } else {
    // error_handler_t::replace puts U+FFFD in place of invalid UTF-8 instead of throwing.
    text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  }
  return AppendToSharedFile(record.path, header, text, LockTimeoutMs, error) == 0;
}

void ResetRecord() { record = RecordState{}; }
