// The three main windows at creation, at closing and through their menus.
#include "catalogue/identity.h"
#include "forms/SerialSetup.h"
#include "forms/forms.h"
#include "forms/main_windows.h"
#include "forms/version_dialog.h"
#include "protocol/run.h"
#include "protocol/search.h"
#include "serial/channel.h"
#include "support/forms_fixture.h"
#include "view/colours.h"
#include "view/view.h"

namespace {

using MainWindowTest = FormsTest;

// This build: "KAP DL 01.24.04.00", built Sep 23 2014 at 15:00:15.
const char* const Identity = "KAP DL 01.24.04.00";
// The Loader's idle message, expected at creation on a usable port and again after its port menu
// clears the fields.
const char* const Prompt = "Push 'Update FW' button and connect a device";

// One remembered-port case: the stored "com" text, what the status bar's port panel then shows,
// and the CurrentPort and OpenedPort expected after creation.
struct RememberedPortCase {
  const char* setting;  // nullptr: first run, no value
  const char* portPanel;
  int16_t current;
  int16_t opened;
};

// With no setting nothing is written, so the nullptr case starts as a first run with no stored
// value.
void RememberIfSet(uint8_t root, const char* setting) {
  if (setting != nullptr) WriteSetting("com", setting, root);
}

// True when the rectangles share area, because each starts before the other ends on both axes;
// rectangles that only touch do not overlap, e.g. a.right() 10 and b.left 10 fail 10 < 10.
bool Overlap(Rect a, Rect b) {
  return a.left < b.right() && b.left < a.right() && a.top < b.top + b.height &&
         b.top < a.top + a.height;
}

TEST_F(MainWindowTest, UpgradeStartsIdleOnTheRememberedPortAndWritesItBackOnClose) {
  // The setting is read as a number: none gives 0, shown as "COM1"; "4" gives COM5; " 7x" still
  // reads 7; "-1" shows "-----". In each case OpenedPort is CurrentPort minus one.
  const RememberedPortCase cases[] = {
      {nullptr, "COM1", 0, -1}, {"4", "COM5", 4, 3}, {" 7x", "COM8", 7, 6}, {"-1", "-----", -1, -2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.portPanel);
    // A fresh start for each case, so the previous case's setting and port state do not carry
    // over.
    restart();
    RememberIfSet(UpgradeSettings, c.setting);
    open(FormId::Form5);
    EXPECT_EQ(kit.at(TForm5::Self).text, "Upgrade 1.1 -   KAP DL 01.24.04.00   - Sep 23 2014");
    EXPECT_EQ(kit.applicationTitle, Identity);
    EXPECT_EQ(kit.at(TForm5::SerialPort1).text, "Serial Port");
    EXPECT_EQ(kit.at(TForm5::StatusBar1).panels,
              (std::vector<std::string>{c.portPanel, "", "", "", ""}));
    EXPECT_EQ(CurrentPort, c.current);
    EXPECT_EQ(OpenedPort, c.opened);
    EXPECT_EQ(StatusPanels[DevicePanel], 3);
    EXPECT_FALSE(MultiImageMode);

    EXPECT_EQ(kit.at(TForm5::Button1).text, "START");
    EXPECT_TRUE(IdleWithStartFocused(kit, Upgrade));
    EXPECT_FALSE(kit.showing(TForm5::Button2));
    // Single-image build: no image bar, and the search bar runs to the end of the row.
    EXPECT_FALSE(kit.showing(TForm5::ProgressBar2));
    // ProgressBar2 is hidden, yet its bounds still mark where the row ends, and ProgressBar1 must
    // reach that edge.
    EXPECT_EQ(kit.at(TForm5::ProgressBar1).bounds.right(), kit.at(TForm5::ProgressBar2).bounds.right());

    EXPECT_TRUE(kit.close(FormId::Form5));  // closes no port: none was opened
    // Closing writes CurrentPort back as decimal text under the Upgrade's root alone, so " 7x" is
    // stored as "7" and the other windows' settings stay empty.
    EXPECT_EQ(Remembered(UpgradeSettings), std::to_string(c.current));
    EXPECT_EQ(Remembered(UpdaterSettings), "");
    EXPECT_EQ(Remembered(LoaderSettings), "");
  }
}

// In the Upgrade build the Updater form is still made, but not as main window: hidden, blank,
// without focus and without settings of its own.
TEST_F(MainWindowTest, UpgradeBuildLeavesItsUpdaterWindowHiddenInertAndWithoutSettings) {
  Remember(UpdaterSettings, "9");
  Remember(UpgradeSettings, "4");
  open(FormId::Form5);
  make(FormId::Form1);
  EXPECT_FALSE(Form1->mainWindow);
  EXPECT_FALSE(kit.showing(TForm1::Self));
  EXPECT_EQ(kit.at(TForm1::Self).text, "RELEASE");
  EXPECT_EQ(kit.at(TForm1::Label1).text, "");
  EXPECT_EQ(kit.panel(TForm1::StatusBar1, 0), "");
  EXPECT_EQ(kit.focus, TForm5::Button1);  // the Updater takes nothing
  EXPECT_EQ(RunningWindow, MainWindow::Upgrade);
  // The port comes from the Upgrade's remembered 4, never from the Updater's 9; OpenedPort follows
  // as 3.
  EXPECT_EQ(CurrentPort, 4);
  EXPECT_EQ(OpenedPort, 3);

  // Changing the port shows which window writes on close: the Updater's CloseQuery allows closing
  // yet leaves its 9, while closing the Upgrade stores 6.
  CurrentPort = 6;
  EXPECT_TRUE(Form1->CloseQuery());
  EXPECT_EQ(Remembered(UpdaterSettings), "9");
  EXPECT_TRUE(kit.close(FormId::Form5));
  EXPECT_EQ(Remembered(UpgradeSettings), "6");
  EXPECT_EQ(Remembered(UpdaterSettings), "9");
}

TEST_F(MainWindowTest, UpdaterStartsWithItsIdentityAndRemembersThePortOnClose) {
  const RememberedPortCase cases[] = {
      {nullptr, "COM1", 0, -1}, {"4", "COM5", 4, 3}, {" 7x", "COM8", 7, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.portPanel);
    restart();
    RememberIfSet(UpdaterSettings, c.setting);
    open(FormId::Form1);
    EXPECT_TRUE(Form1->mainWindow);
    EXPECT_EQ(kit.at(TForm1::Self).text, "Updater 2.7 - KAP DL 01.24.04.00   [ Sep 23 2014 ]");
    EXPECT_EQ(kit.applicationTitle, Identity);
    EXPECT_EQ(kit.at(TForm1::Label1).text, Identity);
    EXPECT_EQ(kit.at(TForm1::S1).text, "&Change port");
    EXPECT_EQ(kit.at(TForm1::StatusBar1).panels,
              (std::vector<std::string>{c.portPanel, "", "", ""}));
    EXPECT_EQ(CurrentPort, c.current);
    EXPECT_EQ(OpenedPort, c.opened);
    // Neither "VT720" nor "ZEN": only the second logo.
    EXPECT_FALSE(kit.showing(TForm1::Image1));
    EXPECT_TRUE(kit.showing(TForm1::Image2));
    for (ControlId line : {TForm1::Label2, TForm1::Label3, TForm1::Label4})
      EXPECT_FALSE(kit.showing(line));
    EXPECT_EQ(kit.at(TForm1::Button1).text, "&Update");
    EXPECT_TRUE(IdleWithStartFocused(kit, Updater));
    EXPECT_FALSE(kit.showing(TForm1::Button2));

    EXPECT_TRUE(kit.close(FormId::Form1));
    EXPECT_EQ(Remembered(UpdaterSettings), std::to_string(c.current));
    EXPECT_EQ(Remembered(UpgradeSettings), "");
    EXPECT_EQ(Remembered(LoaderSettings), "");
  }
}

// The Loader's OpenedPort is CurrentPort plus one, unlike the other two windows, and the message
// follows it: where OpenedPort stays -1 (no setting, or "-2") the Loader asks for a port,
// otherwise it shows the prompt, "-1" included.
TEST_F(MainWindowTest, LoaderStartsWithThePromptOrAsksForAPort) {
  const char* const askForPort = "Port not valid. Select a new port.";
  const struct {
    const char* setting;
    const char* message;
    int16_t current;
    int16_t opened;
  } cases[] = {
      {nullptr, askForPort, 0, -1},
      {"4", Prompt, 4, 5},
      {" 7x", Prompt, 7, 8},
      {"-1", Prompt, -1, 0},
      {"-2", askForPort, -2, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "first run");
    restart();
    RememberIfSet(LoaderSettings, c.setting);
    open(FormId::Form6);
    EXPECT_EQ(kit.at(TForm6::Self).text, "Loader 1.0 -   KAP DL 01.24.04.00   - Sep 23 2014");
    EXPECT_EQ(kit.applicationTitle, Identity);
    EXPECT_EQ(kit.at(TForm6::ChangePort1).text, "&Change Port");
    EXPECT_EQ(CurrentPort, c.current);
    EXPECT_EQ(OpenedPort, c.opened);
    const RecordedControl& line = kit.at(TForm6::Label1);
    EXPECT_EQ(line.text, c.message);
    EXPECT_EQ(line.font, (FontSpec{25, false, true}));  // black italic, of the plain height
    EXPECT_EQ(line.textColour, ColourBlack);
    EXPECT_EQ(line.align, Align::Left);

    const struct {
      ControlId control;
      const char* text;
    } fields[] = {{{FormId::Form6, Control::Label2}, "FW :"}, {TForm6::Label5, Identity},
                  {{FormId::Form6, Control::Label3}, "HW :"}, {TForm6::Label6, ""},
                  {{FormId::Form6, Control::Label4}, "BS :"}, {TForm6::Label7, ""}};
    for (const auto& f : fields) EXPECT_EQ(kit.at(f.control).text, f.text);
    EXPECT_TRUE(kit.at(TForm6::Label5).font.bold);
    EXPECT_FALSE(NVariant);  // neither "HUB" nor "QIX"
    EXPECT_TRUE(kit.showing(TForm6::Image1));
    EXPECT_EQ(kit.at(TForm6::Button1).text, "Update FW");
    EXPECT_EQ(kit.at(TForm6::Button2).text, "Abort");
    EXPECT_TRUE(IdleWithStartFocused(kit, Loader));
    // The engine writes the status bar's five panels, which never show; no port text.
    EXPECT_FALSE(kit.showing(TForm6::StatusBar1));
    EXPECT_EQ(kit.at(TForm6::StatusBar1).panels, std::vector<std::string>(5));

    // Set after creation, so the stored "11" proves that closing writes the current port rather
    // than the remembered one.
    CurrentPort = 11;
    EXPECT_TRUE(kit.close(FormId::Form6));
    EXPECT_EQ(Remembered(LoaderSettings), "11");
    EXPECT_EQ(Remembered(UpdaterSettings), "");
    EXPECT_EQ(Remembered(UpgradeSettings), "");
  }
}

// The same dialog opens from each window's port menu; its toolWindow flag is expected true exactly
// when the Loader (Form6) opened it.
TEST_F(MainWindowTest, EachPortMenuShowsThePortDialogOnlyTheLoadersAsAToolWindow) {
  for (const MainWindowUnderTest& w : AllMainWindows) {
    SCOPED_TRACE(w.name);
    restart();
    open(w.form);
    make(FormId::Form3);
    ASSERT_TRUE(kit.press(w.portMenu));
    EXPECT_TRUE(kit.showing(TForm3::Self));
    EXPECT_EQ(kit.at(TForm3::Self).toolWindow, w.form == FormId::Form6);
    // The window stays usable beside the dialog.
    EXPECT_TRUE(kit.press(w.portMenu));
  }
}

TEST_F(MainWindowTest, UpdaterPortMenuHidesTheResultAndDeviceLinesAtOnce) {
  open(FormId::Form1);
  make(FormId::Form3);
  // All three lines are shown first so that the menu has something to hide; Label4 is expected to
  // stay visible.
  for (ControlId line : {TForm1::Label2, TForm1::Label3, TForm1::Label4})
    kit::SetVisible(line, true);
  ASSERT_TRUE(kit.press(TForm1::S1));
  EXPECT_FALSE(kit.at(TForm1::Label2).visible);
  EXPECT_FALSE(kit.at(TForm1::Label3).visible);
  EXPECT_TRUE(kit.at(TForm1::Label4).visible);
  // A repaint count above zero checks that the lines were redrawn at the press, not merely flagged
  // hidden.
  EXPECT_GT(kit.at(TForm1::Label2).repaints, 0);
  EXPECT_GT(kit.at(TForm1::Label3).repaints, 0);
}

TEST_F(MainWindowTest, LoaderPortMenuPlacesTheDialogClearOfTheButtonsAndClearsTheFields) {
  open(FormId::Form6);
  make(FormId::Form3);
  // The window is placed at left 300, top 200; the dialog must open at that same top, right of the
  // window's left edge and clear of both buttons.
  kit::SetBounds(TForm6::Self, {300, 200, 660, 298});
  // The result line, the HW and BS fields and the bar are filled first so that the press has
  // something to clear.
  ShowResult("Device not Found", ColourRed);
  kit::SetText(TForm6::Label6, "MB05 - 0x84");
  kit::SetText(TForm6::Label7, "0x07");
  kit::SetBarPosition(TForm6::ProgressBar1, 40);

  ASSERT_TRUE(kit.press(TForm6::ChangePort1));
  const Rect dialog = kit::ScreenBounds(TForm3::Self);
  EXPECT_EQ(dialog.top, 200);
  EXPECT_GT(dialog.left, 300);
  EXPECT_FALSE(Overlap(dialog, kit::ScreenBounds(TForm6::Button1)));
  EXPECT_FALSE(Overlap(dialog, kit::ScreenBounds(TForm6::Button2)));
  const RecordedControl& line = kit.at(TForm6::Label1);
  // The result line goes back to the prompt in the plain idle style: black italic, aligned left.
  EXPECT_EQ(line.text, Prompt);
  EXPECT_TRUE(line.font.italic);
  EXPECT_EQ(line.textColour, ColourBlack);
  EXPECT_EQ(line.align, Align::Left);
  EXPECT_EQ(kit.at(TForm6::Label6).text, "");
  EXPECT_EQ(kit.at(TForm6::Label7).text, "");
  EXPECT_EQ(kit.at(TForm6::ProgressBar1).position, 0);
}

TEST_F(MainWindowTest, DoubleClickOnTheIdentityOpensTheVersionDialogWithTheBuildStamp) {
  open(FormId::Form1);
  make(FormId::Form4);
  ASSERT_TRUE(kit.doubleClick(TForm1::Label1));
  EXPECT_TRUE(kit.showing(TForm4::Self));
  // The dialog's title is the identity label's text followed by the build time and date in
  // brackets.
  EXPECT_EQ(kit.at(TForm4::Self).text, "KAP DL 01.24.04.00   [ 15:00:15 - Sep 23 2014 ]");

  // Rebuilt from the label's current text, also while the dialog shows.
  kit::SetText(TForm1::Label1, "OTHER");
  ASSERT_TRUE(kit.doubleClick(TForm1::Label1));
  EXPECT_EQ(kit.at(TForm4::Self).text, "OTHER   [ 15:00:15 - Sep 23 2014 ]");
}

}  // namespace
