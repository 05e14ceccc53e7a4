// The version dialog: the listing of the built-in images, made afresh at every showing.
#include "catalogue/version_listing.h"
#include "forms/forms.h"
#include "forms/version_dialog.h"
#include "support/forms_fixture.h"

namespace {

using VersionDialogTest = FormsTest;

std::vector<std::string> Listing() { return VersionListing(); }

TEST_F(VersionDialogTest, OpenCloseOpenShowsTheListingOnce) {
  make(FormId::Form4);
  EXPECT_EQ(kit.at(TForm4::Self).text, "Version ..");
  ASSERT_EQ(Listing().size(), 2u);  // this build lists no image: the two header lines
  kit::ShowForm(FormId::Form4);
  EXPECT_EQ(kit.at(TForm4::ListBox1).items, Listing());
  ASSERT_TRUE(kit.press(TForm4::Button1));
  EXPECT_FALSE(kit.showing(TForm4::Self));
  EXPECT_NE(Form4, nullptr);  // hidden, not destroyed
  kit::ShowForm(FormId::Form4);
  EXPECT_EQ(kit.at(TForm4::ListBox1).items, Listing());
}

TEST_F(VersionDialogTest, ShowingAgainWhileVisibleKeepsTheList) {
  make(FormId::Form4);
  kit::ShowForm(FormId::Form4);
  kit::AddItem(TForm4::ListBox1, "marker");
  kit::ShowForm(FormId::Form4);
  std::vector<std::string> expected = Listing();
  expected.push_back("marker");
  EXPECT_EQ(kit.at(TForm4::ListBox1).items, expected);
}

}  // namespace
