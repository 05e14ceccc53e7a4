// A build without identity: the Updater window with the fallback identity.
#include "catalogue/identity.h"
#include "forms/forms.h"
#include "forms/main_windows.h"
#include "support/forms_fixture.h"

namespace {

using NoIdentityBuildTest = FormsTest;

// With no product identity the Updater is chosen as main window, and the fallback identity fills
// its title, the application title and the identity label; only the second logo shows.
TEST_F(NoIdentityBuildTest, RunsAsTheUpdaterShowingTheFallbackIdentity) {
  ASSERT_EQ(ProductIdentity(), nullptr);
  EXPECT_EQ(ChooseMainWindow(ProductIdentity()), MainWindow::Updater);
  open(FormId::Form1);
  EXPECT_TRUE(Form1->mainWindow);
  EXPECT_EQ(kit.at(TForm1::Self).text, "Updater 2.7 - LNK88.2 00.04   [ Mar 04 2021 ]");
  EXPECT_EQ(kit.applicationTitle, "LNK88.2 00.04");
  EXPECT_EQ(kit.at(TForm1::Label1).text, "LNK88.2 00.04");
  EXPECT_FALSE(kit.showing(TForm1::Image1));
  EXPECT_TRUE(kit.showing(TForm1::Image2));
}

}  // namespace
