// The window's record: with --record on its command line every device a START meets gets its
// line in the headless tool's format, and so does a START whose search found none.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "forms/recording.h"
#include "forms/upgrade_form.h"
#include "support/forms_fixture.h"

namespace {

class WindowRecordTest : public FormsTest {
 protected:
  void TearDown() override {
    FormsTest::TearDown();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string file(const std::string& name) {
    std::filesystem::create_directories(folder_);
    return (folder_ / name).string();
  }

 private:
  // A folder of this test's own: tests of this suite may run at the same time.
  std::filesystem::path folder_ =
      std::filesystem::temp_directory_path() /
      ("tarvik-window-record-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
       "-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
};

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(WindowRecordTest, EachStartAppendsALineForItsDeviceOrForItsSearch) {
  const std::string record = file("bench.csv");
  open(FormId::Form5);
  std::string error;
  // The listener's switch and the window's other arguments are left alone.
  ASSERT_TRUE(StartWindowRecording({"tarvik", "\\Q", "--record", record, "--tag", "bench=B2"},
                                   &error))
      << error;
  connect(Device());
  ASSERT_TRUE(kit.press(TForm5::Button1));
  devsim::Config silent = Device();
  silent.probes = {0xC6};  // a device that answers no probe of this window
  connect(silent);
  ASSERT_TRUE(kit.press(TForm5::Button1));
  connect(Device());
  ASSERT_TRUE(kit.press(TForm5::Button1));
  link.setPortPresent(false);  // no search: the line is this START's, not the last device's
  ASSERT_TRUE(kit.press(TForm5::Button1));
  ResetWindowRecording();

  const std::vector<std::string> lines = Lines(record);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].rfind("start,duration,port,device,usbSerial,release,program,action,chip", 0), 0u);
  EXPECT_NE(lines[0].find(",result,code,bench"), std::string::npos);
  const struct {
    const char* has;
    const char* ends;
  } expected[] = {
      {",COM1,", ",1178,0,Program OK,0,B2"},  // the chip, its image and every frame
      {",COM1,", ",0,0,Device not Found,4,B2"},
  };
  for (size_t i = 0; i < 2; ++i) {
    const std::string& line = lines[i + 1];
    SCOPED_TRACE(line);
    EXPECT_NE(line.find(expected[i].has), std::string::npos);
    EXPECT_EQ(line.substr(line.size() - std::string(expected[i].ends).size()), expected[i].ends);
  }
  EXPECT_NE(lines[1].find(",0x48,18F26k80,5,2,MB02,9,"), std::string::npos);
  const std::string& unusable = lines[4];
  EXPECT_NE(unusable.find(",program,,,,,,,,0,0,"), std::string::npos) << unusable;
  EXPECT_GE(unusable.substr(0, 23), lines[3].substr(0, 23));  // its own start
}

TEST_F(WindowRecordTest, BadOptionsAreRefusedWithTheirReason) {
  open(FormId::Form5);
  const struct {
    std::vector<std::string> arguments;
    const char* reason;
  } cases[] = {
      {{"tarvik", "--record"}, "record"},
      {{"tarvik", "--record", file("a.csv"), "--tag", "lot"}, "="},
      {{"tarvik", "--tag", "lot=1"}, "--record"},
      {{"tarvik", "--record", file("no-such-folder/a.csv")}, ""},
      {{"tarvik", "--trace", file("no-such-folder/t.jsonl")}, ""},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(StartWindowRecording(c.arguments, &error)) << c.arguments.back();
    EXPECT_FALSE(error.empty());
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    ResetWindowRecording();
  }
  std::string error;
  EXPECT_TRUE(StartWindowRecording({"tarvik"}, &error)) << error;  // nothing asked: nothing made
}

// A line the record cannot take is said once, in a box after the START has ended; the run
// itself is not touched.
TEST_F(WindowRecordTest, ALostLineIsSaidOnceAfterItsStart) {
#ifdef _WIN32
  GTEST_SKIP() << "no device that is a full disk";
#endif
  open(FormId::Form5);
  std::string error;
  ASSERT_TRUE(StartWindowRecording({"tarvik", "--record", "/dev/full"}, &error)) << error;
  connect(Device());
  ASSERT_TRUE(kit.press(TForm5::Button1));
  EXPECT_EQ(kit.panel(TForm5::StatusBar1, 1), "Program OK");
  ASSERT_EQ(kit.boxes.size(), 1u);
  EXPECT_EQ(kit.boxes[0].text.rfind("The record did not take this device's line: ", 0), 0u)
      << kit.boxes[0].text;
  EXPECT_NE(kit.boxes[0].text.find("/dev/full"), std::string::npos);
  connect(Device());
  ASSERT_TRUE(kit.press(TForm5::Button1));
  EXPECT_EQ(kit.boxes.size(), 2u);  // each lost line once
  ResetWindowRecording();
}

}  // namespace
