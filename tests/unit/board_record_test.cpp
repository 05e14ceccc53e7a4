// The record of every board: a line per device from the engine's state after its run, in CSV
// or JSON Lines, and what the record refuses before a run starts.
#include "records/board_record.h"

#include <cstdio>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "protocol/run.h"
#include "records/image_checksum.h"
#include "support/child_process.h"
#include "support/csv_fields.h"
#include "support/engine_fixture.h"
#include "support/scratch_dir.h"

namespace {

// Reads a file line by line, without the newlines; a file that cannot be opened gives an empty
// vector, which the size checks then report.
std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// Each test gets a fresh scratch folder. Teardown resets the open record and the noted image
// checksums before the engine's own teardown, so neither carries into the next test.
class Record : public EngineTest {
 protected:
  void TearDown() override {
    ResetRecord();
    ResetImageChecksums();
    EngineTest::TearDown();
  }
  ScratchDir dir;
};

TEST_F(Record, EachDeviceGetsALineFromItsRun) {
  const std::vector<uint8_t> image = TestImage(200, 1, 0x48);
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08x", Crc32(image.data(), image.size()));
  // The same run is recorded once per format, chosen by the extension; each pass restarts the
  // engine and programs the device again, so both files see the same outcomes.
  for (const std::string name : {"board.csv", "board.jsonl"}) {
    SCOPED_TRACE(name);
    restart();
    open();
    useImage(0, 9, image, TestBytes(4, 2), TestBytes(8, 3), 0);
    NoteImageChecksums();
    connect(device(0x48));
    ASSERT_EQ(update(), 0);
    ASSERT_EQ(LastRunEnd, RunEnd::Programmed);
    const std::string path = dir.file(name);
    std::string error;
    ASSERT_TRUE(OpenRecord(path, {{"lot", "L7"}, {"operator", "ana, bench 2"}}, &error)) << error;
    DeviceOutcome done;
    done.startUnixMs = 1714635669125;
    done.durationSeconds = 6.2134;
    done.port = "usb:A1";
    done.device = "/dev/ttyUSB0";
    done.usbSerial = "A1";
    done.deviceAnswered = true;
    done.frames = 9;
    done.resultText = "Program OK";
    ASSERT_TRUE(RecordDevice(done, &error)) << error;
    // A copy of the first outcome with no answer and code 4, so its chip and checksum fields must
    // come out empty while the tags still fill in.
    DeviceOutcome none = done;  // the next search found nobody
    none.deviceAnswered = false;
    none.resultText = "Device not Found";
    none.code = 4;
    ASSERT_TRUE(RecordDevice(none, &error)) << error;

    std::vector<std::string> lines = Lines(path);
    std::vector<nlohmann::json> records;
    // Only the tag keys shape the expected column order, so empty values are enough here.
    const std::vector<std::string> columns =
        RecordColumns({{"lot", ""}, {"operator", ""}});
    // CSV has a header and then two device lines; each line becomes a JSON object keyed by the
    // header, so both formats go through the same checks below.
    if (name.ends_with(".csv")) {
      ASSERT_EQ(lines.size(), 3u);
      EXPECT_EQ(CsvFields(lines[0]), columns);
      for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> fields = CsvFields(lines[i]);
        ASSERT_EQ(fields.size(), columns.size()) << lines[i];
        nlohmann::json r;
        for (size_t c = 0; c < columns.size(); ++c) r[columns[c]] = fields[c];
        records.push_back(r);
      }
    } else {
      ASSERT_EQ(lines.size(), 2u);
      for (const std::string& line : lines) {
        nlohmann::json r = nlohmann::json::parse(line);
        // Values that are not strings are dumped to text and nulls become empty, as the CSV would
        // hold them; a numeric 0 becomes "0".
        for (auto& [key, value] : r.items())  // compare as the CSV reads
          if (!value.is_string()) value = value.is_null() ? "" : value.dump();
        records.push_back(r);
      }
    }
    const nlohmann::json& r = records[0];
    EXPECT_EQ(r["start"], "2024-05-02T07:41:09.125Z");
    // A duration of 6.2134 seconds is written with three decimals, as 6.213.
    EXPECT_EQ(r["duration"], "6.213");
    EXPECT_EQ(r["port"], "usb:A1");
    EXPECT_EQ(r["usbSerial"], "A1");
    EXPECT_EQ(r["release"], "KAP DL 01.24.04.00");
    EXPECT_EQ(r["action"], "program");
    EXPECT_EQ(r["chip"], "0x48");
    EXPECT_EQ(r["chipName"], "18F26k80");
    EXPECT_EQ(r["bootloader"], "5");
    EXPECT_EQ(r["board"], "2");
    EXPECT_EQ(r["slot"], "9");
    EXPECT_EQ(r["imageCrc32"], crc);
    EXPECT_EQ(r["result"], "Program OK");
    EXPECT_EQ(r["code"], "0");
    EXPECT_EQ(r["operator"], "ana, bench 2");
    EXPECT_EQ(records[1]["chip"], "");
    EXPECT_EQ(records[1]["imageCrc32"], "");
    EXPECT_EQ(records[1]["code"], "4");
    EXPECT_EQ(records[1]["lot"], "L7");
  }
}

// A tag needs a key with no spaces before its first '='; the value may be empty or contain '='.
// Keys that are record columns, such as code and start, are refused.
TEST_F(Record, RefusesWhatWouldSpoilTheFileBeforeARun) {
  const struct {
    const char* text;
    bool ok;
  } tags[] = {{"lot=L1", true}, {"lot=", true}, {"x-y_2=a=b", true}, {"lot", false},
              {"=L1", false}, {"a b=c", false}, {"code=1", false}, {"start=now", false}};
  for (const auto& t : tags) {
    RecordTag tag;
    std::string error;
    EXPECT_EQ(ParseRecordTag(t.text, &tag, &error), t.ok) << t.text;
  }
  std::string error;
  EXPECT_FALSE(OpenRecord(dir.file("no-folder/board.csv"), {}, &error));
  EXPECT_NE(error.find("no-folder/board.csv"), std::string::npos) << error;
  // A CSV file that has lines takes only lines of its own columns.
  const std::string csv = dir.file("board.csv");
  ASSERT_TRUE(OpenRecord(csv, {{"lot", "L1"}}, &error)) << error;
  ASSERT_TRUE(RecordDevice(DeviceOutcome{}, &error)) << error;
  // The same tag key with a new value is accepted. A different tag set, or none, would change the
  // columns of a file that already has lines, so it is refused.
  EXPECT_TRUE(OpenRecord(csv, {{"lot", "L2"}}, &error)) << error;
  EXPECT_FALSE(OpenRecord(csv, {{"operator", "ana"}}, &error));
  EXPECT_FALSE(OpenRecord(csv, {}, &error));
  EXPECT_FALSE(OpenRecord(dir.file("twice.jsonl"), {{"lot", "L1"}, {"lot", "L2"}}, &error));
  EXPECT_NE(error.find("lot given twice"), std::string::npos) << error;
  // A record file removed while the program runs starts afresh, with its header.
  ASSERT_TRUE(OpenRecord(csv, {{"lot", "L2"}}, &error)) << error;
  // When the file is removed behind the open record, the next line recreates it with the header
  // first, which leaves two lines.
  std::remove(csv.c_str());
  ASSERT_TRUE(RecordDevice(DeviceOutcome{}, &error)) << error;
  const std::vector<std::string> afresh = Lines(csv);
  ASSERT_EQ(afresh.size(), 2u);
  EXPECT_EQ(afresh[0].rfind("start,duration,port", 0), 0u);
  // A disk that is full: the record opens, the line is reported lost.
  ASSERT_TRUE(OpenRecord("/dev/full", {}, &error)) << error;
  EXPECT_FALSE(RecordDevice(DeviceOutcome{}, &error));
  EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;
}

// Fields with outer spaces, commas, quotes or newlines are quoted, and inner quotes are doubled.
// Times are milliseconds since the epoch, shown as UTC with three decimals. The checksum must give
// the standard CRC-32 check value for "123456789".
TEST(RecordText, FieldsTimesAndChecksumsReadBack) {
  EXPECT_EQ(CsvLine({"a", "b c", "", "1.5"}), "a,b c,,1.5\n");
  EXPECT_EQ(CsvLine({" CHK Error !! ", "x,y", "say \"hi\"", "two\nlines"}),
            "\" CHK Error !! \",\"x,y\",\"say \"\"hi\"\"\",\"two\nlines\"\n");
  EXPECT_EQ(IsoUtc(0), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(IsoUtc(951782400000), "2000-02-29T00:00:00.000Z");
  EXPECT_EQ(IsoUtc(1714635669125), "2024-05-02T07:41:09.125Z");
  EXPECT_EQ(IsoUtc(4102444799999), "2099-12-31T23:59:59.999Z");
  const std::string check = "123456789";
  EXPECT_EQ(Crc32(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0xCBF43926u);
}

}  // namespace
