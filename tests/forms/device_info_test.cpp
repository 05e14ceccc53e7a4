// The device information: "HW :" and "BS :" in the Loader, the two device lines in the
// Updater, nothing in the Upgrade window.
#include <cstring>

#include "catalogue/catalogue.h"
#include "forms/main_windows.h"
#include "protocol/decoder.h"
#include "support/forms_fixture.h"
#include "view/colours.h"
#include "view/view.h"

namespace {

using DeviceInfoTest = FormsTest;

// A device on board 9 with preparation 0x84, and an image made for board 5, preparation
// 0x10: every field shows which of the two it came from.
void DeviceAndImage(uint8_t bootVersion, bool vRecord, const char* rText) {
  DeviceInfo = {bootVersion, 0x48, 9, 0x84};
  VRecordSeen = vRecord;
  CurrentImage.print = 5;
  CurrentImage.preparation = 0x10;
  std::strncpy(RRecord.text, rText, RRecordTextLength);
}

TEST_F(DeviceInfoTest, LoaderShowsImageBoardAndDevicePreparationOnlyAfterAVRecord) {
  open(FormId::Form6);
  kit::SetText(TForm6::Label6, "kept");
  kit::SetText(TForm6::Label7, "kept");
  DeviceAndImage(0x1F, false, "");
  ShowDeviceInfo();
  EXPECT_EQ(kit.at(TForm6::Label6).text, "kept");
  EXPECT_EQ(kit.at(TForm6::Label7).text, "kept");

  DeviceAndImage(0x07, true, "");
  ShowDeviceInfo();
  EXPECT_EQ(kit.at(TForm6::Label6).text, "MB05 - 0x84");
  EXPECT_EQ(kit.at(TForm6::Label7).text, "0x07");
}

TEST_F(DeviceInfoTest, UpgradeShowsNothingNotEvenInTheHiddenUpdater) {
  open(FormId::Form5);
  make(FormId::Form1);
  const auto before = kit.forms;
  DeviceAndImage(8, true, "R text");
  ShowDeviceInfo();
  EXPECT_EQ(kit.forms, before);
}

TEST_F(DeviceInfoTest, UpdaterDescribesTheDeviceOrTheImageAndShowsTheRTextOfBootloaders8To31) {
  open(FormId::Form1);
  const struct {
    uint8_t bootVersion;
    bool vRecord;
    const char* rText;
    const char* deviceLine;
    bool textShown;
    const char* text;
  } cases[] = {
      {7, true, "R text", "BIOS:07 - MB09 - Preparation84", false, ""},
      {8, true, "R text", "BIOS:08 - MB09 - Preparation84", true, "R text"},
      {31, true, "\xFFR text", "BIOS:1f - MB09 - Preparation84", true, ""},
      {32, true, "R text", "BIOS:20 - MB09 - Preparation84", false, ""},
      {0, false, "R text", "BIOS:00 - MB05 - Preparation10", false, ""},
      {10, false, "R text", "BIOS:0a - MB05 - Preparation10", true, "R text"},
      // The device's 8-bit text reaches the kit as UTF-8.
      {9, true, "Ger\xE4t", "BIOS:09 - MB09 - Preparation84", true, "Ger\xC3\xA4t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.deviceLine);
    kit::SetText(TForm1::Label4, "old");
    kit::SetVisible(TForm1::Label4, true);
    const int repaints = kit.at(TForm1::Label3).repaints;
    DeviceAndImage(c.bootVersion, c.vRecord, c.rText);
    ShowDeviceInfo();
    const RecordedControl& line = kit.at(TForm1::Label3);
    const RecordedControl& text = kit.at(TForm1::Label4);
    EXPECT_TRUE(line.visible);
    EXPECT_EQ(line.text, c.deviceLine);
    EXPECT_GT(line.repaints, repaints);  // at once: the engine keeps the thread busy
    EXPECT_EQ(text.visible, c.textShown);
    if (c.textShown) {
      EXPECT_EQ(text.text, c.text);
      EXPECT_EQ(text.background, ColourButtonFace);
      EXPECT_EQ(text.textColour, ColourBlack);
    }
    if (c.rText[0] == '\xFF') {
      EXPECT_EQ(RRecord.text[0], '\0');  // made empty, not only shown so
    }
    EXPECT_EQ(line.background, ColourButtonFace);
    EXPECT_EQ(line.textColour, ColourBlack);
  }
}

}  // namespace
