/*
 * Checks how an identity string picks the main window, and how titles and captions are built from
 * the identity compiled in. ChooseMainWindow looks for codes anywhere in the text, inside words
 * and release numbers too, and is case-sensitive. No identity, or one with no code, gives the
 * Updater, and some codes override others, as the table's comments note. The title tests fix exact
 * spacing and bracket forms.
 */
#include <gtest/gtest.h>

#include "catalogue/identity.h"

namespace {

struct MainWindowCase {
  const char* identity;
  MainWindow expected;
};

TEST(Identity, MainWindowFollowsTheCodesInTheIdentity) {
  const MainWindowCase cases[] = {
      {nullptr, MainWindow::Updater},
      {"", MainWindow::Updater},
      {"SOL BX 02.10.00", MainWindow::Updater},
      {"KAP DL 01.24.04.00", MainWindow::Upgrade},
      {"PURGE 1", MainWindow::Upgrade},
      {"VT 2.0", MainWindow::Loader},
      {"VT720 2.0", MainWindow::Updater},   // contains "VT", but VT720 keeps the Updater
      {"VT720 HUB", MainWindow::Updater},
      {"FJ.100", MainWindow::Loader},       // contains "J." as well
      {"KAP HUB 1.0", MainWindow::Upgrade}, // the Upgrade codes win
      {"LOM VT720", MainWindow::Upgrade},
      {"ABC 1.0F.2", MainWindow::Loader},   // codes match inside the release number
      {"XNAVY", MainWindow::Upgrade},       // and inside words
      {"kap dl", MainWindow::Updater},      // case-sensitive
      {"MIRAL 3", MainWindow::Loader},
      {"QIX LD 03.01.00", MainWindow::Loader},
  };
  for (const MainWindowCase& c : cases)
    EXPECT_EQ(ChooseMainWindow(c.identity), c.expected) << (c.identity ? c.identity : "(none)");
}

TEST(Identity, TitlesOfThisReleaseAreExact) {
  EXPECT_STREQ(ProductIdentity(), "KAP DL 01.24.04.00");
  EXPECT_STREQ(DisplayIdentity(), "KAP DL 01.24.04.00");
  EXPECT_EQ(UpgradeTitle(), "Upgrade 1.1 -   KAP DL 01.24.04.00   - Sep 23 2014");
  EXPECT_EQ(UpdaterTitle(), "Updater 2.7 - KAP DL 01.24.04.00   [ Sep 23 2014 ]");
  EXPECT_EQ(LoaderTitle(), "Loader 1.0 -   KAP DL 01.24.04.00   - Sep 23 2014");
  EXPECT_EQ(VersionDialogCaption("KAP DL 01.24.04.00"),
            "KAP DL 01.24.04.00   [ 15:00:15 - Sep 23 2014 ]");
}

// IdentityHas is a case-sensitive search of the display identity, so a fragment of the release
// number matches too.
TEST(Identity, CodesAreLookedUpInTheDisplayIdentity) {
  EXPECT_TRUE(IdentityHas("KAP"));
  EXPECT_TRUE(IdentityHas("4.0"));
  EXPECT_FALSE(IdentityHas("TRI"));
  EXPECT_FALSE(IdentityHas("kap"));
}

}  // namespace
