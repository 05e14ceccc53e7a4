// The status channel through the forms: the same call shows as the Loader's message line,
// the Upgrade's status bar or the Updater's result line, and never in the hidden Updater
// window of a Loader or Upgrade build.
#include <cstring>
#include <functional>

#include "forms/SerialSetup.h"
#include "forms/form_view.h"
#include "forms/forms.h"
#include "forms/main_windows.h"
#include "forms/version_dialog.h"
#include "protocol/decoder.h"
#include "support/forms_fixture.h"
#include "view/colours.h"
#include "view/view.h"

namespace {

using StatusChannelTest = FormsTest;

// The Loader's message line: cell heights 25 (plain) and 32 (large).
constexpr FontSpec PlainLine = {25, false};
// Results and coloured progress use this large, bold spec; neutral progress uses PlainLine, as the
// progress cases below show.
constexpr FontSpec LargeLine = {32, true};

// Fills the decoder's shared state that ShowDeviceInfo reads. The first byte, 0x0A, is what the
// Loader's Label7 is expected to show, written as "0x0a".
void DeviceOnBoard9WithImageForBoard5() {
  DeviceInfo = {0x0A, 0x48, 9, 0x84};
  VRecordSeen = true;
  std::strcpy(RRecord.text, "R text");
}

// With only the port dialog and the version dialog made, every status call must return without
// touching any recorded form or setting a focus. The whole forms map is compared with a copy taken
// before the calls.
TEST_F(StatusChannelTest, WithoutAMainWindowNoOperationChangesAnything) {
  make(FormId::Form3);
  make(FormId::Form4);
  const auto before = kit.forms;
  SetBusy();
  ShowProgress("Search Device", ColourRed);
  SetPlainMark(1);
  DeviceOnBoard9WithImageForBoard5();
  ShowDeviceInfo();
  ShowResult("Device not Found", ColourRed);
  SetIdle();
  SetStatusText(StatusBarHandle::None, MessagePanel, "ignored");
  EXPECT_EQ(kit.forms, before);
  EXPECT_FALSE(kit.focus.has_value());
}

// Each operation once, with what it must change in the window that runs the engine (null:
// nothing there either). The hidden Updater window must stay as it was created.
struct Operation {
  // Used only in the trace message, so a failure names the operation that caused it.
  const char* name;
  std::function<void()> call;
  // A null check, as for SetPlainMark in the Loader or ShowDeviceInfo in the Upgrade window, means
  // that window's whole record must stay equal to its state before the call.
  std::function<bool(const RecordingKit&)> changedLoader;
  std::function<bool(const RecordingKit&)> changedUpgrade;
};

// Each operation runs once with the Loader (Form6) and once with the Upgrade window (Form5) as the
// opened main window. Both times the Updater is made but never shown.
TEST_F(StatusChannelTest, TheLoaderAndTheUpgradeWindowComeBeforeTheHiddenUpdater) {
  const Operation operations[] = {
      {"SetBusy", [] { SetBusy(); },
       [](const RecordingKit& k) { return !k.at(TForm6::Button1).enabled; },
       [](const RecordingKit& k) { return k.at(TForm5::Button2).visible; }},
      {"ShowProgress", [] { ShowProgress("Search Device", ColourRed); },
       [](const RecordingKit& k) { return k.at(TForm6::Label1).text == "Search Device"; },
       [](const RecordingKit& k) { return k.panel(TForm5::StatusBar1, 1) == "Search Device"; }},
      {"SetPlainMark", [] { SetPlainMark(1); }, nullptr,
       [](const RecordingKit& k) { return k.at(TForm5::Panel1).background == ColourSilver; }},
      {"ShowDeviceInfo",
       [] {
         DeviceOnBoard9WithImageForBoard5();
         ShowDeviceInfo();
       },
       [](const RecordingKit& k) { return k.at(TForm6::Label7).text == "0x0a"; }, nullptr},
      {"ShowResult", [] { ShowResult("Device not Found", ColourRed); },
       [](const RecordingKit& k) { return k.at(TForm6::Label1).text == "Device not Found"; },
       [](const RecordingKit& k) { return k.panel(TForm5::StatusBar1, 1) == "Device not Found"; }},
      {"SetIdle",
       [] {
         SetBusy();
         SetIdle();
       },
       [](const RecordingKit& k) { return k.at(TForm6::Button1).enabled; },
       [](const RecordingKit& k) { return k.at(TForm5::Button1).visible; }},
  };
  for (FormId main : {FormId::Form6, FormId::Form5}) {
    for (const Operation& op : operations) {
      SCOPED_TRACE(testing::Message() << "Form" << static_cast<int>(main) << " " << op.name);
      // A fresh kit for each pair, so a change left by an earlier operation can neither satisfy
      // nor spoil the next check.
      restart();
      open(main);
      make(FormId::Form1);
      ASSERT_TRUE(kit.exists(FormId::Form1));
      ASSERT_FALSE(kit.showing(TForm1::Self));
      // Whole copies of the Updater's and the main window's records, taken before the call, so any
      // change at all is caught by comparing them afterwards.
      const auto updater = kit.forms.at(FormId::Form1);
      const auto window = kit.forms.at(main);
      op.call();
      EXPECT_TRUE(kit.forms.at(FormId::Form1) == updater);
      // Picks the check for the window that runs the engine: changedLoader for Form6 and
      // changedUpgrade for Form5.
      const auto& changed = main == FormId::Form6 ? op.changedLoader : op.changedUpgrade;
      if (changed) {
        EXPECT_TRUE(changed(kit));
      } else {
        EXPECT_TRUE(kit.forms.at(main) == window);
      }
    }
  }
}

// Neutral colours (button face, black) give a black plain line; red and green give a large bold
// line in that colour. Both are always left-aligned.
TEST_F(StatusChannelTest, LoaderProgressIsSmallPlainWhenNeutralAndLargeBoldWhenColoured) {
  open(FormId::Form6);
  const struct {
    uint32_t colour;
    uint32_t text;
    FontSpec font;
  } cases[] = {
      {ColourButtonFace, ColourBlack, PlainLine},
      {ColourBlack, ColourBlack, PlainLine},
      {ColourRed, ColourRed, LargeLine},
      {ColourGreen, ColourGreen, LargeLine},
  };
  for (const auto& c : cases) {
    // A result leaves the line large, bold and centred, so progress shown after one must reset the
    // font and alignment itself.
    for (bool afterResult : {false, true}) {
      // The colour is printed in hex, so a failing case names e.g. its ColourRed value as the
      // header defines it.
      SCOPED_TRACE(testing::Message() << std::hex << c.colour << " after result " << afterResult);
      // From the prompt (italic) or from a result (bold, centred).
      Form6->clearLabel();
      if (afterResult) ShowResult(" Error !! ", ColourRed);
      ShowProgress("Search Device", c.colour);
      const RecordedControl& line = kit.at(TForm6::Label1);
      EXPECT_EQ(line.text, "Search Device");
      EXPECT_EQ(line.textColour, c.text);
      EXPECT_EQ(line.font, c.font);
      EXPECT_EQ(line.align, Align::Left);
    }
  }
}

TEST_F(StatusChannelTest, LoaderResultIsLargeBoldCentredInItsColourAndEndsBusy) {
  open(FormId::Form6);
  for (uint32_t colour : {ColourRed, ColourGreen, ColourBlack}) {
    SCOPED_TRACE(colour);
    Form6->clearLabel();
    // Read before the result so the result can be shown not to repaint the line's background.
    const auto background = kit.at(TForm6::Label1).background;
    // SetBusy disables Button1 and enables Button2; the result must swap them back.
    SetBusy();
    EXPECT_FALSE(kit.at(TForm6::Button1).enabled);
    EXPECT_TRUE(kit.at(TForm6::Button2).enabled);

    ShowResult(" User Abort !! ", colour);
    const RecordedControl& line = kit.at(TForm6::Label1);
    EXPECT_EQ(line.text, " User Abort !! ");
    EXPECT_EQ(line.textColour, colour);
    EXPECT_EQ(line.background, background);
    EXPECT_EQ(line.font, LargeLine);
    EXPECT_EQ(line.align, Align::Centre);
    EXPECT_GT(line.repaints, 0);  // painted at once: the engine keeps the thread busy
    EXPECT_TRUE(kit.at(TForm6::Button1).enabled);
    EXPECT_FALSE(kit.at(TForm6::Button2).enabled);
  }
}

// The focus follows the button that can be pressed, so that Return stops a run and starts
// the next one.
TEST_F(StatusChannelTest, BusyFocusesTheStopButtonAndIdleOrAResultTheStartButton) {
  // Each main window, ended once by SetIdle and once by a result, must move the focus from start
  // to stop and back.
  for (const MainWindowUnderTest& w : AllMainWindows) {
    for (bool byResult : {false, true}) {
      SCOPED_TRACE(testing::Message() << w.name << (byResult ? " result" : " idle"));
      restart();
      open(w.form);
      // A freshly opened window focuses its start button, so the later check shows the focus
      // really moved.
      ASSERT_EQ(kit.focus, w.start);
      SetBusy();
      EXPECT_TRUE(Offered(kit, w.stop));
      EXPECT_FALSE(Offered(kit, w.start));
      EXPECT_EQ(kit.focus, w.stop);
      if (byResult)
        ShowResult(" CHK Error !! ", ColourRed);
      else
        SetIdle();
      EXPECT_TRUE(IdleWithStartFocused(kit, w));
    }
  }
}

TEST_F(StatusChannelTest, UpgradeWritesTheMessagePanelOnlyAndSwapsStartAndStop) {
  open(FormId::Form5);
  // Pre-filled so SetBusy's clearing of panel 3 to a single space is visible.
  kit::SetPanelText(TForm5::StatusBar1, 3, "Found 258");

  SetBusy();
  EXPECT_EQ(kit.panel(TForm5::StatusBar1, 3), " ");
  EXPECT_EQ(kit.panel(TForm5::StatusBar1, 2), "");
  EXPECT_TRUE(kit.showing(TForm5::Button2));
  EXPECT_FALSE(kit.showing(TForm5::Button1));

  const auto panelLook = kit.at(TForm5::StatusBar1);
  ShowProgress("Search Device", ColourRed);
  EXPECT_EQ(kit.panel(TForm5::StatusBar1, 1), "Search Device");
  EXPECT_TRUE(kit.showing(TForm5::Button2));  // progress leaves the buttons alone

  ShowResult("Device not Found", ColourRed);
  const RecordedControl& bar = kit.at(TForm5::StatusBar1);
  // Five panels: port, message, an empty panel 2, the space SetBusy left in panel 3, and an empty
  // last panel. Only panel 1 took the result.
  EXPECT_EQ(bar.panels, (std::vector<std::string>{"COM1", "Device not Found", "", " ", ""}));
  EXPECT_EQ(bar.textColour, panelLook.textColour);  // the colour is not used
  EXPECT_EQ(bar.background, panelLook.background);
  EXPECT_FALSE(kit.showing(TForm5::Button2));
  EXPECT_TRUE(kit.showing(TForm5::Button1));
}

// Progress keeps the busy buttons (stop shown, start hidden) whatever colour the line takes.
TEST_F(StatusChannelTest, UpdaterProgressIsBlackOnItsColourAndLeavesTheButtons) {
  open(FormId::Form1);
  SetBusy();
  for (uint32_t colour : {ColourButtonFace, ColourRed}) {
    SCOPED_TRACE(colour);
    ShowProgress(" Programming... ", colour);
    const RecordedControl& line = kit.at(TForm1::Label2);
    EXPECT_TRUE(line.visible);
    EXPECT_EQ(line.text, " Programming... ");
    EXPECT_EQ(line.background, colour);
    EXPECT_EQ(line.textColour, ColourBlack);
    EXPECT_TRUE(kit.showing(TForm1::Button2));
    EXPECT_FALSE(kit.showing(TForm1::Button1));
  }
}

TEST_F(StatusChannelTest, UpdaterResultIsWhiteOnRedOrGreen) {
  open(FormId::Form1);
  for (uint32_t colour : {ColourGreen, ColourRed}) {
    SCOPED_TRACE(colour);
    // Progress is shown first so the result must replace its button-face, black-text look with
    // white on the result colour.
    ShowProgress("Try 1", ColourButtonFace);
    SetBusy();
    ShowResult(" Program Ok ", colour);
    const RecordedControl& line = kit.at(TForm1::Label2);
    EXPECT_EQ(line.text, " Program Ok ");
    EXPECT_TRUE(line.visible);
    EXPECT_EQ(line.background, colour);
    EXPECT_EQ(line.textColour, ColourWhite);
    EXPECT_TRUE(IdleWithStartFocused(kit, Updater));
  }
}

// SetPlainMark(1) tints the control silver and SetPlainMark(0) returns it to button face, in both
// windows that have such a control.
TEST_F(StatusChannelTest, PlainMarkTintsTheUpgradePanelOrTheUpdaterIdentity) {
  const struct {
    FormId main;
    ControlId tinted;
  } cases[] = {{FormId::Form1, TForm1::Label1}, {FormId::Form5, TForm5::Panel1}};
  for (const auto& c : cases) {
    restart();
    open(c.main);
    SetPlainMark(1);
    EXPECT_EQ(kit.at(c.tinted).background, ColourSilver);
    SetPlainMark(0);
    EXPECT_EQ(kit.at(c.tinted).background, ColourButtonFace);
  }
}

// The same entry can name different panels: DevicePanel is panel 2 in the Updater but 3 in the
// Upgrade window, where it shares panel 3 with ExtraPanel.
TEST_F(StatusChannelTest, PanelEntriesNameThePanelsOfEachWindow) {
  const struct {
    StatusPanelEntry entry;
    int updaterPanel;
    int upgradePanel;
  } cases[] = {{PortPanel, 0, 0}, {MessagePanel, 1, 1}, {DevicePanel, 2, 3}, {ExtraPanel, 3, 3}};
  for (FormId main : {FormId::Form1, FormId::Form5}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "Form" << static_cast<int>(main) << " entry " << c.entry);
      restart();
      // The window is only made, not opened, so SetStatusText is reached through the bar's handle
      // rather than through the running main window.
      make(main);
      const ControlId bar = {main, Control::StatusBar1};
      // The expected panels are the bar's current ones with exactly one replaced, so a write to
      // any other panel fails the comparison.
      std::vector<std::string> panels = kit.at(bar).panels;
      panels[static_cast<size_t>(main == FormId::Form1 ? c.updaterPanel : c.upgradePanel)] =
          "Found 258";
      SetStatusText(StatusBarHandleOf(bar), c.entry, "Found 258");
      EXPECT_EQ(kit.at(bar).panels, panels);
    }
  }
}

}  // namespace
