// The "QIX" build ("QIX LD 03.01.00"): the Loader window with the N probe.
#include "catalogue/identity.h"
#include "forms/main_windows.h"
#include "protocol/search.h"
#include "support/built_in_image.h"
#include "support/forms_fixture.h"
#include "view/colours.h"

namespace {

using QixLoaderTest = FormsTest;

// The identity picks the Loader; creation puts the identity and an "-(N)-" mark in the title and
// the identity in the application title and FW field, hides the logo and sets the N flag.
TEST_F(QixLoaderTest, CreationMarksTheTitleAndHidesTheLogo) {
  EXPECT_EQ(ChooseMainWindow(ProductIdentity()), MainWindow::Loader);
  open(FormId::Form6);
  EXPECT_EQ(kit.at(TForm6::Self).text, "Loader 1.0 -   QIX LD 03.01.00   - Jan 15 2019   -(N)-");
  EXPECT_EQ(kit.applicationTitle, "QIX LD 03.01.00");
  EXPECT_EQ(kit.at(TForm6::Label5).text, "QIX LD 03.01.00");
  EXPECT_FALSE(kit.showing(TForm6::Image1));
  EXPECT_TRUE(NVariant);
}

// The device answers only the one probe listed, so a successful update shows the search used it;
// the window must then be idle with start focused and the device must match the image's expected
// run.
TEST_F(QixLoaderTest, UpdatesADeviceThatAnswersOnlyTheNProbe) {
  const RunInput image = BuiltInImage(0x48, 9);
  devsim::Config config = Device();
  config.probes = {0xC6};
  const devsim::Device& device = connect(config);
  open(FormId::Form6);
  ASSERT_TRUE(kit.pressFocused());
  EXPECT_EQ(kit.at(TForm6::Label1).text, "Successfully updated");
  EXPECT_EQ(kit.at(TForm6::Label1).textColour, ColourGreen);
  EXPECT_TRUE(IdleWithStartFocused(kit, Loader));
  EXPECT_EQ(CompareWithDevice(ExpectRun(image), device), "");
}

}  // namespace
