// The port dialog "Setup": listing, preselection, OK and Cancel, over a port listing of the
// test's own.
#include "forms/SerialSetup.h"
#include "forms/forms.h"
#include "forms/main_windows.h"
#include "serial/channel.h"
#include "support/forms_fixture.h"

namespace {

using PortDialogTest = FormsTest;

// ComboBox1's expected items: the friendly names in listing order.
std::vector<std::string> FriendlyNames(const std::vector<PortCandidate>& ports) {
  std::vector<std::string> names;
  for (const PortCandidate& p : ports) names.push_back(p.friendlyName);
  return names;
}

// ComboBox2's expected items: the port names in the same order, so index i in one box stands for
// index i in the other.
std::vector<std::string> PortNames(const std::vector<PortCandidate>& ports) {
  std::vector<std::string> names;
  for (const PortCandidate& p : ports) names.push_back(p.portName);
  return names;
}

TEST_F(PortDialogTest, ShowingListsThePortsAndPreselectsTheCurrentOneWhereverItStands) {
  make(FormId::Form3);
  EXPECT_EQ(kit.at(TForm3::Self).text, "Setup");
  // ComboBox2, which holds the port names, stays hidden.
  EXPECT_FALSE(kit.at(TForm3::ComboBox2).visible);
  // CurrentPort n selects the entry named COM n+1 wherever it stands, so 4 picks COM5 whether
  // first or last, and also "com5"; COM15 is no match. With no match, or port -1, the first entry
  // is taken, and an empty listing leaves -1.
  const struct {
    std::vector<PortCandidate> ports;
    int16_t current;
    int selected;
  } cases[] = {
      {{{"COM5", "E"}, {"COM1", "A"}}, 4, 0},
      {{{"COM1", "A"}, {"COM3", "C"}, {"COM5", "E"}}, 4, 2},
      {{{"COM1", "A"}, {"com5", "e"}, {"COM15", "O"}}, 4, 1},
      {{{"COM1", "A"}, {"COM15", "O"}}, 4, 0},  // absent: the first entry
      {{{"COM2", "B"}, {"COM1", "A"}}, -1, 0},  // no port
      {{}, 4, -1},                              // nothing listed, nothing selected
      // Friendly names are the system's UTF-8, shown as they are.
      {{{"COM33", "COM33  Ger\xC3\xA4t \xE2\x80\x93 FT232R (/dev/ttyUSB0)"}}, 32, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(PortNames(c.ports)));
    ListPorts(c.ports);
    CurrentPort = c.current;
    kit::ShowForm(FormId::Form3);
    EXPECT_EQ(kit.at(TForm3::ComboBox1).items, FriendlyNames(c.ports));
    EXPECT_EQ(kit.at(TForm3::ComboBox2).items, PortNames(c.ports));
    EXPECT_EQ(kit.at(TForm3::ComboBox1).itemIndex, c.selected);
    ASSERT_TRUE(kit.close(FormId::Form3));
    EXPECT_FALSE(kit.showing(TForm3::Self));
    EXPECT_NE(Form3, nullptr);  // hidden, not destroyed
  }
}

// The ports are listed only when the dialog goes from hidden to shown: a second show while visible
// keeps COM1, while a show after closing lists COM2 and COM3.
TEST_F(PortDialogTest, ShowingAgainWhileVisibleDoesNotRelist) {
  make(FormId::Form3);
  ListPorts({{"COM1", "A"}});
  kit::ShowForm(FormId::Form3);
  ListPorts({{"COM2", "B"}, {"COM3", "C"}});
  kit::ShowForm(FormId::Form3);
  EXPECT_EQ(kit.at(TForm3::ComboBox2).items, (std::vector<std::string>{"COM1"}));
  kit.close(FormId::Form3);
  kit::ShowForm(FormId::Form3);
  EXPECT_EQ(kit.at(TForm3::ComboBox2).items, (std::vector<std::string>{"COM2", "COM3"}));
}

TEST_F(PortDialogTest, PortOfEntryReadsTheNumberAfterUpperCaseComLetters) {
  make(FormId::Form3);
  // Expected readings: "COM12" gives 11 and "MOCO3" gives 2, the number less one after the leading
  // C, O and M letters; "COM1C2" stops at the second C and gives 0; lower-case "com5" gives -1;
  // "COM" alone gives 0.
  const struct {
    const char* name;
    int16_t port;
  } cases[] = {
      {"COM12", 11}, {"COM1", 0}, {"com5", -1}, {"COM", 0}, {"COM1C2", 0}, {"MOCO3", 2},
  };
  // The names go into ComboBox2 in case order, so entry i is cases[i].
  for (const auto& c : cases) kit::AddItem(TForm3::ComboBox2, c.name);
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
    EXPECT_EQ(Form3->PortOfEntry(static_cast<int16_t>(i)), cases[i].port) << cases[i].name;
  // An index below zero or past the last entry gives 0.
  EXPECT_EQ(Form3->PortOfEntry(-1), 0);
  EXPECT_EQ(Form3->PortOfEntry(static_cast<int16_t>(std::size(cases))), 0);
}

TEST_F(PortDialogTest, OkMakesTheChosenPortCurrentAndReopensItAtOnceUnlessItIsCurrent) {
  const struct {
    const char* name;
    int entry;           // -1: the preselected one; -2: none selected
    bool portPresent;
    int16_t current;     // after OK
    int16_t opened;
    int opens;
    const char* message;
  } cases[] = {
      {"the current port", -1, true, 4, -7, 0, ""},
      {"another port", 2, true, 8, 8, 1, ""},
      {"another port that cannot be opened", 2, false, 8, 8, 0, "Invalid Port Com"},
      {"a lower-case entry: no port", 3, true, -1, -1, 0, "Invalid Port Com"},
      {"nothing selected: COM1", -2, true, 0, 0, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    open(FormId::Form5);
    make(FormId::Form3);
    link.setPortPresent(c.portPresent);
    // COM5 is entry 1 and matches CurrentPort 4, hence the preselection asserted below; entry 2,
    // COM9, is port 8, and entry 3, "com7", reads as no port.
    ListPorts({{"COM1", "A"}, {"COM5", "E"}, {"COM9", "I"}, {"com7", "lower-case G"}});
    CurrentPort = 4;
    OpenedPort = -7;  // differs from every port: an ApplyPort would reopen
    kit::ShowForm(FormId::Form3);
    ASSERT_EQ(kit.at(TForm3::ComboBox1).itemIndex, 1);
    if (c.entry != -1) kit.choose(TForm3::ComboBox1, c.entry);
    // Opens are counted from here so that only those made by OK are compared: none when the chosen
    // port is already current, one on a change, and none when the port is absent, which leaves the
    // error in panel 1 while the port still becomes current.
    const int opens = link.opens();
    ASSERT_TRUE(kit.press(TForm3::Button1));
    EXPECT_FALSE(kit.showing(TForm3::Self));
    EXPECT_EQ(CurrentPort, c.current);
    EXPECT_EQ(OpenedPort, c.opened);
    EXPECT_EQ(link.opens() - opens, c.opens);
    EXPECT_EQ(kit.panel(TForm5::StatusBar1, 1), c.message);
    EXPECT_EQ(kit.panel(TForm5::StatusBar1, 0), "COM1");  // the dialog leaves the port panel
  }
}

// Cancel puts the selection back on the preselected entry 1; the close box, after choosing entry
// 0, keeps CurrentPort 4 and OpenedPort -7 and opens nothing.
TEST_F(PortDialogTest, CancelAndTheCloseBoxKeepThePortAndCancelRestoresTheSelection) {
  make(FormId::Form3);
  ListPorts({{"COM1", "A"}, {"COM5", "E"}, {"COM9", "I"}});
  CurrentPort = 4;
  OpenedPort = -7;
  kit::ShowForm(FormId::Form3);
  kit.choose(TForm3::ComboBox1, 2);
  ASSERT_TRUE(kit.press(TForm3::Button2));
  EXPECT_EQ(kit.at(TForm3::ComboBox1).itemIndex, 1);
  EXPECT_FALSE(kit.showing(TForm3::Self));

  kit::ShowForm(FormId::Form3);
  kit.choose(TForm3::ComboBox1, 0);
  const int opens = link.opens();
  ASSERT_TRUE(kit.close(FormId::Form3));
  EXPECT_EQ(CurrentPort, 4);
  EXPECT_EQ(OpenedPort, -7);
  EXPECT_EQ(link.opens(), opens);
}

}  // namespace
