// The Updater build ("SOL BX 02.10.00", no variant code): the Updater is the main window,
// and its images name the hardware they need.
#include <algorithm>

#include "catalogue/identity.h"
#include "catalogue/version_listing.h"
#include "forms/forms.h"
#include "forms/main_windows.h"
#include "forms/version_dialog.h"
#include "support/forms_fixture.h"
#include "view/colours.h"

namespace {

using UpdaterBuildTest = FormsTest;

TEST_F(UpdaterBuildTest, RunsAsTheUpdaterWithItsIdentityTheSecondLogoAndItsListing) {
  EXPECT_EQ(ChooseMainWindow(ProductIdentity()), MainWindow::Updater);
  open(FormId::Form1);
  make(FormId::Form4);
  EXPECT_TRUE(Form1->mainWindow);
  EXPECT_EQ(kit.at(TForm1::Self).text, "Updater 2.7 - SOL BX 02.10.00   [ Mar 04 2021 ]");
  EXPECT_EQ(kit.applicationTitle, "SOL BX 02.10.00");
  EXPECT_EQ(kit.at(TForm1::Label1).text, "SOL BX 02.10.00");
  EXPECT_FALSE(kit.showing(TForm1::Image1));
  EXPECT_TRUE(kit.showing(TForm1::Image2));
  EXPECT_EQ(kit.panel(TForm1::StatusBar1, 0), "COM1");

  ASSERT_TRUE(kit.doubleClick(TForm1::Label1));
  EXPECT_EQ(kit.at(TForm4::Self).text, "SOL BX 02.10.00   [ 09:41:07 - Mar 04 2021 ]");
  const std::vector<std::string> listing = VersionListing();
  EXPECT_GT(listing.size(), 2u);  // this build's images, after the header lines
  EXPECT_EQ(kit.at(TForm4::ListBox1).items, listing);
}

// Chip 0x42's image (slot 0) is made for board 3 with preparation 0x84; the device is a
// board 2.
TEST_F(UpdaterBuildTest, UnsuitableHardwareIsRefusedWithTheImagesNeedsAndNothingWritten) {
  const devsim::Device& device = connect(Device(0x42));
  open(FormId::Form1);
  ASSERT_TRUE(kit.pressFocused());
  const RecordedControl& result = kit.at(TForm1::Label2);
  EXPECT_EQ(result.text, "MB03 - Preparation 84");
  EXPECT_EQ(result.background, ColourRed);
  EXPECT_EQ(result.textColour, ColourWhite);
  EXPECT_EQ(kit.panel(TForm1::StatusBar1, 2), "Warning!!");
  EXPECT_EQ(kit.panel(TForm1::StatusBar1, 3), "not suitable apparatus");
  EXPECT_TRUE(kit.showing(TForm1::Label3));
  EXPECT_EQ(kit.at(TForm1::Label3).text, "BIOS:05 - MB02 - Preparation00");
  EXPECT_TRUE(IdleWithStartFocused(kit, Updater));
  const auto& t = device.transcript();
  EXPECT_TRUE(std::none_of(t.begin(), t.end(), [](const auto& e) {
    return e.kind == "entry" || e.kind == "block";
  }));
}

}  // namespace
