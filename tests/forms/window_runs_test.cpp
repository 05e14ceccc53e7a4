// Each main window pressing its own buttons against the in-process device in virtual time:
// a whole update, a port that cannot be opened, no device, STOP during a search and during
// a run, a start pressed while the engine is on the stack, closing the window and choosing
// a port in the middle of a run, and each kind of device the engine refuses. After each
// path: the controls' texts, colours, enabled states and the keyboard focus.
#include <algorithm>

#include "catalogue/catalogue.h"
#include "forms/SerialSetup.h"
#include "forms/forms.h"
#include "forms/main_windows.h"
#include "forms/session.h"
#include "serial/channel.h"
#include "support/built_in_image.h"
#include "support/engine_fixture.h"
#include "support/forms_fixture.h"
#include "view/colours.h"

namespace {

using WindowRunTest = FormsTest;

constexpr FontSpec LargeLine = {32, true};
constexpr FontSpec PlainLine = {25, false};

// The default device (chip 0x48) has its image in slot 9.
constexpr uint8_t Chip = 0x48;
constexpr int ChipSlot = 9;

// Idle once the engine has unwound: nothing on the stack, the start button offered and
// focused, the stop button not.
void ExpectIdle(const RecordingKit& kit, const MainWindowUnderTest& w) {
  EXPECT_FALSE(EngineBusy());
  EXPECT_TRUE(IdleWithStartFocused(kit, w));
}

// The look of a result: the Updater's line white on the colour, the Loader's line large,
// bold and centred in it; the Upgrade window shows texts without colour.
void ExpectResultLook(const RecordingKit& kit, const MainWindowUnderTest& w, uint32_t colour) {
  if (w.form == FormId::Form1) {
    const RecordedControl& line = kit.at(TForm1::Label2);
    EXPECT_TRUE(line.visible);
    EXPECT_EQ(line.background, colour);
    EXPECT_EQ(line.textColour, ColourWhite);
  } else if (w.form == FormId::Form6) {
    const RecordedControl& line = kit.at(TForm6::Label1);
    EXPECT_EQ(line.textColour, colour);
    EXPECT_EQ(line.font, LargeLine);
    EXPECT_EQ(line.align, Align::Centre);
  }
}

bool Received(const devsim::Device& device, const char* kind) {
  const auto& t = device.transcript();
  return std::any_of(t.begin(), t.end(), [&](const auto& e) { return e.kind == kind; });
}

// Whether a checksummed frame of that number (from 1) has reached the device.
bool ReceivedFrame(const devsim::Device& device, int number) {
  const auto& t = device.transcript();
  return std::any_of(t.begin(), t.end(), [&](const auto& e) { return e.frame == number; });
}

// The default device, with the answer to frame 3 held back 1.5 s (virtual): a run is
// surely in that wait when the test acts.
devsim::Config LateThirdFrame() {
  devsim::Config config = FormsTest::Device();
  config.faults = {{devsim::FaultKind::Late, 0, 3, 1, 1'500'000}};
  return config;
}

TEST_F(WindowRunTest, EachWindowUpdatesTheDeviceToItsSuccessText) {
  const struct {
    MainWindowUnderTest w;
    const char* success;
  } cases[] = {
      {Upgrade, "Program OK"},
      {Updater, " Program Ok "},
      {Loader, "Successfully updated"},
  };
  const RunInput image = BuiltInImage(Chip, ChipSlot);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.w.name);
    restart();
    const devsim::Device& device = connect(Device());
    open(c.w.form);
    ASSERT_TRUE(kit.pressFocused());  // Return starts it
    EXPECT_EQ(Message(kit, c.w), c.success);
    ExpectIdle(kit, c.w);
    EXPECT_EQ(CompareWithDevice(ExpectRun(image), device), "");
    if (c.w.form == FormId::Form1) {
      ExpectResultLook(kit, c.w, ColourGreen);
      EXPECT_TRUE(kit.showing(TForm1::Label3));  // the device line
    }
    if (c.w.form == FormId::Form6) {
      EXPECT_EQ(kit.at(TForm6::Label1).textColour, ColourGreen);
      EXPECT_EQ(kit.at(TForm6::Label1).font, LargeLine);
      EXPECT_EQ(kit.at(TForm6::Label7).text, "0x05");  // "BS :" the bootloader version
    }
  }
}

TEST_F(WindowRunTest, APortThatCannotBeOpenedEndsTheStartAtOnce) {
  const struct {
    MainWindowUnderTest w;
    const char* message;
  } cases[] = {
      {Upgrade, "Invalid Port Com"},
      {Updater, "Invalid Port Com"},
      // The Loader replaces the reopen's message with its own, left-aligned.
      {Loader, "Port not valid. Select a new port."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.w.name);
    restart();
    link.setPortPresent(false);
    open(c.w.form);
    ASSERT_TRUE(kit.press(c.w.start));
    EXPECT_EQ(Message(kit, c.w), c.message);
    ExpectIdle(kit, c.w);
    if (c.w.form == FormId::Form6) {
      EXPECT_EQ(kit.at(TForm6::Label1).textColour, ColourRed);
      EXPECT_EQ(kit.at(TForm6::Label1).font, LargeLine);
      EXPECT_EQ(kit.at(TForm6::Label1).align, Align::Left);
    } else {
      ExpectResultLook(kit, c.w, ColourRed);
    }
  }
}

// 100 probes of 100 ms each, in virtual time.
TEST_F(WindowRunTest, ASearchWithoutAnswerEndsIdleWithTheWindowsText) {
  for (const MainWindowUnderTest& w : AllMainWindows) {
    SCOPED_TRACE(w.name);
    restart();
    open(w.form);  // nothing on the line
    ASSERT_TRUE(kit.press(w.start));
    ExpectIdle(kit, w);
    if (w.form == FormId::Form6) {
      const RecordedControl& line = kit.at(TForm6::Label1);
      EXPECT_EQ(line.text, "The device is not find.");
      EXPECT_EQ(line.textColour, ColourBlack);
      EXPECT_EQ(line.font, PlainLine);
      EXPECT_EQ(line.align, Align::Left);
    } else {
      EXPECT_EQ(kit.panel(w.statusBar, 1), "Device not Found");
    }
    if (w.form == FormId::Form1) {
      EXPECT_FALSE(kit.showing(TForm1::Label2));  // no run, no result line
    }
  }
}

// What STOP shows at once, before the engine has noticed: the Upgrade and the Loader are
// idle again (the Loader's bar in its error state); the Updater shows neither button until
// the result.
void ExpectStopShownAtOnce(const RecordingKit& kit, const MainWindowUnderTest& w) {
  switch (w.form) {
    case FormId::Form1:
      EXPECT_FALSE(kit.showing(w.start));
      EXPECT_FALSE(kit.showing(w.stop));
      break;
    case FormId::Form6:
      EXPECT_EQ(kit.at(w.bar).state, BarState::Error);
      [[fallthrough]];
    default:
      EXPECT_TRUE(IdleWithStartFocused(kit, w));
      break;
  }
}

TEST_F(WindowRunTest, StopDuringASearchEndsItWithUserAbort) {
  for (const MainWindowUnderTest& w : AllMainWindows) {
    SCOPED_TRACE(w.name);
    restart();
    open(w.form);  // nothing answers: the search probes on
    bool pressed = false;
    link.when([&] { return link.writes().size() >= 3; },
              [&] {
                pressed = kit.press(w.stop);
                ExpectStopShownAtOnce(kit, w);
              });
    ASSERT_TRUE(kit.press(w.start));
    EXPECT_TRUE(pressed);
    EXPECT_EQ(Message(kit, w), " User Abort !! ");
    ExpectResultLook(kit, w, ColourRed);
    ExpectIdle(kit, w);
    EXPECT_LT(link.writes().size(), 10u);  // no further probe
  }
}

TEST_F(WindowRunTest, StopDuringARunFromTheKeyboardEndsItWithUserAbort) {
  for (const MainWindowUnderTest& w : AllMainWindows) {
    SCOPED_TRACE(w.name);
    restart();
    const devsim::Device& device = connect(LateThirdFrame());
    open(w.form);
    bool pressed = false;
    link.when([&] { return ReceivedFrame(device, 3); },
              [&] {
                // The stop button holds the focus during a run: Return presses it.
                EXPECT_EQ(kit.focus, w.stop);
                pressed = kit.pressFocused();
                ExpectStopShownAtOnce(kit, w);
              });
    ASSERT_TRUE(kit.pressFocused());
    EXPECT_TRUE(pressed);
    EXPECT_EQ(Message(kit, w), " User Abort !! ");
    ExpectResultLook(kit, w, ColourRed);
    ExpectIdle(kit, w);
    if (w.form == FormId::Form6) {
      EXPECT_EQ(kit.at(w.bar).state, BarState::Error);
    }
    EXPECT_FALSE(ReceivedFrame(device, 4));
  }
}

TEST_F(WindowRunTest, AStartPressedWhileTheEngineIsOnTheStackIsIgnored) {
  // After a stop the start button is offered again before the engine has unwound; a second
  // search run from there would take the stop request and let the run go on.
  for (const MainWindowUnderTest& w : AllMainWindows) {
    SCOPED_TRACE(w.name);
    restart();
    const devsim::Device& device = connect(LateThirdFrame());
    open(w.form);
    int nestedReturned = 0;
    link.when([&] { return ReceivedFrame(device, 3); },
              [&] {
                ASSERT_TRUE(kit.press(w.stop));
                // The Updater's start button is hidden until the result: its handler
                // is called as a toolkit might still deliver a queued press.
                if (!kit.press(w.start)) OnFormEvent(w.start, FormEvent::Click);
                ++nestedReturned;
                EXPECT_TRUE(EngineBusy());
              });
    ASSERT_TRUE(kit.press(w.start));
    EXPECT_EQ(nestedReturned, 1);
    EXPECT_EQ(Message(kit, w), " User Abort !! ");
    ExpectIdle(kit, w);
    EXPECT_FALSE(ReceivedFrame(device, 4));
    // One search only: the device saw one identification's probes.
    const auto& t = device.transcript();
    EXPECT_EQ(std::count_if(t.begin(), t.end(), [](const auto& e) { return e.kind == "probe"; }),
              1);
  }
}

TEST_F(WindowRunTest, ClosingDuringARunStopsItAndClosesOnceItHasUnwound) {
  for (const MainWindowUnderTest& w : AllMainWindows) {
    SCOPED_TRACE(w.name);
    restart();
    const devsim::Device& device = connect(LateThirdFrame());
    open(w.form);
    bool refused = false;
    link.when([&] { return ReceivedFrame(device, 3); },
              [&] {
                refused = !kit.close(w.form);
                EXPECT_TRUE(kit.showing({w.form, Control::Self}));
                EXPECT_EQ(PortTable[0].isOpen, 1);
                // A port remembered meanwhile, which only the close writes over.
                Remember(w.settingsRoot, "77");
              });
    ASSERT_TRUE(kit.press(w.start));
    EXPECT_TRUE(refused);
    EXPECT_FALSE(EngineBusy());
    EXPECT_FALSE(kit.showing({w.form, Control::Self}));
    EXPECT_EQ(Message(kit, w), " User Abort !! ");
    EXPECT_EQ(PortTable[0].isOpen, 0);
    EXPECT_EQ(Remembered(w.settingsRoot), "0");
    EXPECT_FALSE(ReceivedFrame(device, 4));
    // The close ran once: a later close request finds nothing more to do.
    Remember(w.settingsRoot, "77");
    EXPECT_TRUE(OnFormEvent({w.form, Control::Self}, FormEvent::CloseQuery));
    EXPECT_EQ(Remembered(w.settingsRoot), "77");
  }
}

TEST_F(WindowRunTest, APortChosenDuringARunBecomesCurrentWhenTheRunHasEnded) {
  for (const MainWindowUnderTest& w : AllMainWindows) {
    SCOPED_TRACE(w.name);
    restart();
    const RunInput image = BuiltInImage(Chip, ChipSlot);
    const devsim::Device& device = connect(LateThirdFrame());
    ListPorts({{"COM1", "first"}, {"COM2", "second"}});
    open(w.form);
    make(FormId::Form3);
    int opens = 0;
    link.when([&] { return ReceivedFrame(device, 3); },
              [&] {
                // What the run shows stays the run's: the Loader's menu clears nothing
                // (the Updater's hides its result and device lines, as always).
                const auto before = kit.forms.at(w.form);
                ASSERT_TRUE(kit.press(w.portMenu));
                ASSERT_TRUE(kit.showing(TForm3::Self));
                if (w.form != FormId::Form1) {
                  EXPECT_TRUE(kit.forms.at(w.form) == before);
                }
                EXPECT_EQ(kit.at(TForm3::ComboBox1).itemIndex, 0);
                kit.choose(TForm3::ComboBox1, 1);
                opens = link.opens();
                ASSERT_TRUE(kit.press(TForm3::Button1));
                EXPECT_FALSE(kit.showing(TForm3::Self));
                // Nothing reopened under the run.
                EXPECT_EQ(CurrentPort, 0);
                EXPECT_EQ(OpenedPort, 0);
                EXPECT_EQ(link.opens(), opens);
                // Shown again, the dialog offers the choice; Cancel keeps it.
                ASSERT_TRUE(kit.press(w.portMenu));
                EXPECT_EQ(kit.at(TForm3::ComboBox1).itemIndex, 1);
                kit.choose(TForm3::ComboBox1, 0);
                ASSERT_TRUE(kit.press(TForm3::Button2));
                EXPECT_EQ(kit.at(TForm3::ComboBox1).itemIndex, 1);
              });
    ASSERT_TRUE(kit.press(w.start));
    // The run went on to the end on COM1, then COM2 was opened.
    EXPECT_NE(Message(kit, w), " User Abort !! ");
    EXPECT_EQ(CompareWithDevice(ExpectRun(image), device), "");
    ExpectIdle(kit, w);
    EXPECT_EQ(CurrentPort, 1);
    EXPECT_EQ(OpenedPort, 1);
    EXPECT_EQ(link.opens(), opens + 1);
    EXPECT_EQ(PortTable[0].isOpen, 0);
    EXPECT_EQ(PortTable[1].isOpen, 1);
    // Closing remembers it.
    EXPECT_TRUE(kit.close(w.form));
    EXPECT_EQ(Remembered(w.settingsRoot), "1");
  }
}

// A port chosen and a close asked for during one run: the port becomes current first, so the
// closing window remembers it.
TEST_F(WindowRunTest, AWindowClosedDuringARunRemembersThePortChosenInIt) {
  for (const MainWindowUnderTest& w : AllMainWindows) {
    SCOPED_TRACE(w.name);
    restart();
    const devsim::Device& device = connect(LateThirdFrame());
    ListPorts({{"COM1", "first"}, {"COM2", "second"}});
    open(w.form);
    make(FormId::Form3);
    link.when([&] { return ReceivedFrame(device, 3); },
              [&] {
                ASSERT_TRUE(kit.press(w.portMenu));
                kit.choose(TForm3::ComboBox1, 1);
                ASSERT_TRUE(kit.press(TForm3::Button1));
                EXPECT_FALSE(kit.close(w.form));
              });
    ASSERT_TRUE(kit.press(w.start));
    EXPECT_FALSE(kit.showing({w.form, Control::Self}));
    EXPECT_EQ(Remembered(w.settingsRoot), "1");
  }
}

// Points chip 0xFD's slot at an image one byte larger than the chip holds (twice its flash
// limit of 0x15380 addresses), kept alive by the caller.
void UseOversizedImage(std::vector<uint8_t>* image) {
  *image = TestImage(173825, 1, 0xFD);
  ImageSlot& slot = ImageCatalogue[0][SlotOfChip(0xFD)];
  slot.image = image->data();
  slot.imageLength = static_cast<int32_t>(image->size());
}

TEST_F(WindowRunTest, EachRefusedDeviceEndsIdleWithTheRefusalAndNothingWritten) {
  const struct {
    const char* kind;
    uint8_t chip;
    uint8_t version;
    bool oversized;
    const char* result;
    const char* devicePanel;  // in the Upgrade and Updater windows; nullptr: not checked
  } refusals[] = {
      {"unknown chip", 0x41, 5, false, " Error !! ", "Unknow Device"},
      {"incompatible bootloader", Chip, 33, false, " Incompatible Bootloader !! ", nullptr},
      {"old bootloader for the chip", Chip, 4, false, " Incompatible Bootloader !! ", nullptr},
      {"no image", 0x47, 5, false, " No Hex inside !! ", nullptr},
      {"image too big", 0xFD, 5, true, " Hex too Big !! ", nullptr},
  };
  for (const MainWindowUnderTest& w : AllMainWindows) {
    for (const auto& r : refusals) {
      SCOPED_TRACE(testing::Message() << w.name << ", " << r.kind);
      restart();
      const devsim::Device& device = connect(Device(r.chip, r.version));
      open(w.form);
      std::vector<uint8_t> oversized;
      if (r.oversized) UseOversizedImage(&oversized);
      ASSERT_TRUE(kit.press(w.start));
      EXPECT_EQ(Message(kit, w), r.result);
      ExpectResultLook(kit, w, ColourRed);
      ExpectIdle(kit, w);
      EXPECT_FALSE(Received(device, "entry"));
      EXPECT_FALSE(Received(device, "block"));
      const int devicePanel = w.form == FormId::Form5 ? 3 : 2;
      if (r.devicePanel != nullptr && w.form != FormId::Form6) {
        EXPECT_EQ(kit.panel(w.statusBar, devicePanel), r.devicePanel);
      }
      // The Updater warns of an empty or oversized image and shows the device.
      if (w.form == FormId::Form1 && (r.chip == 0x47 || r.oversized)) {
        EXPECT_EQ(kit.panel(w.statusBar, 2), "Warning");
        EXPECT_TRUE(kit.showing(TForm1::Label3));
      }
    }
  }
}

}  // namespace
