// The device information: "HW :" and "BS :" in the Loader, the two device lines in the
// Updater, nothing in the Upgrade window.
#include <QLabel>
#include <cstring>

#include "catalogue/catalogue.h"
#include "protocol/decoder.h"
#include "support/ui_fixture.h"
#include "ui/colours.h"
#include "view/view.h"
#include "ui/loader_window.h"
#include "ui/updater_window.h"
#include "ui/upgrade_window.h"

namespace {

using DeviceInfoTest = UiTest;

// A device on board 9 with preparation 0x84, and an image made for board 5, preparation 0x10:
// every field shows which of the two it came from.
void DeviceAndImage(uint8_t bootVersion, bool vRecord, const char* rText) {
  // Board 9 and preparation 0x84 stay the same for every call and differ from the image's 5 and
  // 0x10. An expected "MB09" or "Preparation84" can therefore only come from the device, and
  // "MB05" or "Preparation10" only from the image.
  DeviceInfo = {bootVersion, 0x48, 9, 0x84};
  VRecordSeen = vRecord;
  CurrentImage.print = 5;
  CurrentImage.preparation = 0x10;
  // strncpy pads a shorter source with zeros up to RRecordTextLength, so no bytes of an earlier
  // case's R text stay behind the new one.
  std::strncpy(RRecord.text, rText, RRecordTextLength);
}

TEST_F(DeviceInfoTest, LoaderShowsImageBoardAndDevicePreparationOnlyAfterAVRecord) {
  TForm6* form = Make<TForm6>();
  form->Label6->setText("kept");
  form->Label7->setText("kept");
  // Without a V record ShowDeviceInfo must not touch the Loader's labels, and the preset "kept"
  // texts would reveal any write.
  DeviceAndImage(0x1F, false, "");
  ShowDeviceInfo();
  EXPECT_EQ(form->Label6->text(), "kept");
  EXPECT_EQ(form->Label7->text(), "kept");

  // With a V record the Loader shows the image's board (MB05) next to the device's preparation
  // (0x84). The boot version appears as two hex digits, 7 giving "0x07".
  DeviceAndImage(0x07, true, "");
  ShowDeviceInfo();
  EXPECT_EQ(form->Label6->text(), "MB05 - 0x84");
  EXPECT_EQ(form->Label7->text(), "0x07");
}

TEST_F(DeviceInfoTest, UpgradeShowsNothingNotEvenInTheHiddenUpdater) {
  // The Upgrade window is made before the Updater. The Updater is then not a main window, and its
  // device lines stay hidden and empty although a V record was seen.
  Make<TForm5>();
  TForm1* updater = Make<TForm1>();
  DeviceAndImage(8, true, "R text");
  ShowDeviceInfo();
  EXPECT_TRUE(updater->Label3->isHidden());
  EXPECT_TRUE(updater->Label4->isHidden());
  EXPECT_TRUE(updater->Label3->text().isEmpty());
}

TEST_F(DeviceInfoTest, UpdaterDescribesTheDeviceOrTheImageAndShowsTheRTextOfBootloaders8To31) {
  TForm1* form = Make<TForm1>();
  form->show();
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.deviceLine);
    // Label4 is reset to "old" and shown before every case, so a case that should hide it, or
    // write it, cannot pass on what the previous case left.
    form->Label4->setText("old");
    form->Label4->show();
    DeviceAndImage(c.bootVersion, c.vRecord, c.rText);
    ShowDeviceInfo();
    EXPECT_FALSE(form->Label3->isHidden());
    // The boot version is printed in lowercase hex, 31 as "1f" and 10 as "0a". Board and
    // preparation come from the device with a V record and from the image without one.
    EXPECT_EQ(form->Label3->text(), c.deviceLine);
    // The R text shows only for boot versions 8 to 31, whether or not a V record came. A text
    // starting with 0xFF shows as empty.
    EXPECT_EQ(form->Label4->isHidden(), !c.textShown);
    if (c.textShown) {
      EXPECT_EQ(form->Label4->text(), c.text);
    }
    if (c.rText[0] == '\xFF') {
      EXPECT_EQ(RRecord.text[0], '\0');  // made empty, not only shown so
    }
    // After every case both lines are black on the button face, whatever colours the labels had
    // before.
    for (const QLabel* line : {form->Label3, form->Label4}) {
      EXPECT_EQ(line->palette().color(QPalette::Window), ToQColor(ColourButtonFace));
      EXPECT_EQ(line->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    }
  }
}

TEST_F(DeviceInfoTest, DeviceTextIsShownAsPlainText) {
  TForm1* form = Make<TForm1>();
  DeviceAndImage(9, true, "<b>x</b>");
  ShowDeviceInfo();
  // Markup from the device appears literally, because the label's text format is plain text.
  EXPECT_EQ(form->Label4->text(), "<b>x</b>");
  EXPECT_EQ(form->Label4->textFormat(), Qt::PlainText);
}

}  // namespace
